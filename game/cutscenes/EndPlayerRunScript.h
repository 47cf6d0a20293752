#pragma once
// The on-foot ending's character: he walks out to the target from the first frame; the
// volumes on his way switch his animator ("WayPoint1": "Move", "WayPoint2": "EndGame").
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/Reflect.h"

class EndPlayerRunScript : public engine::Component {
public:
    engine::Ref<engine::GameObject> Target;
    engine::Ref<engine::Animator> Anim;  // "Move", "EndGame"

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<EndPlayerRunScript>& t);

private:
    engine::NavMeshAgent* Agent = nullptr;
};
