#pragma once
// The opening film's first shot: the young man walks up the street to the gate and through
// it; the gate shuts behind him with the caption. The director's half turn then plays the
// walk again and the step back (StartAnimationAginPlay, BackStepAnimation).
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/Reflect.h"

class CharacterAIScript : public engine::Component {
public:
    engine::Ref<engine::GameObject> player;    // the point he walks to, followed every frame
    engine::Ref<engine::Animator> anim;        // "Start" (walking), "Idle", "BackStep"
    engine::Ref<engine::Animator> GateAnim;    // the gate: "Close"
    engine::Ref<engine::GameObject> OhNoText;  // the caption shown as the gate shuts

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void StartAnimationAginPlay();
    void BackStepAnimation();

    static void Reflect(engine::TypeBuilder<CharacterAIScript>& t);

private:
    engine::NavMeshAgent* Agent = nullptr;  // his own, taken at start; lives as long as he does
};
