#pragma once
// The opening film's second shot: he walks up the garden path and stops at the way point.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/Reflect.h"

class SecondCharacterAIScript : public engine::Component {
public:
    engine::Ref<engine::GameObject> Target;    // the walk's goal, taken once at start
    engine::Ref<engine::Animator> anim;        // "Idle", "Start"
    engine::Ref<engine::GameObject> OhNoText;  // the first shot's caption, hidden here

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<SecondCharacterAIScript>& t);

private:
    engine::NavMeshAgent* Agent = nullptr;
};
