/*
 * Walks the character towards a goal that may move and switches his animator between three poses.
 * The "WayPoint1" volume puts him in idle, while AnimationScript calls the two operations for the
 * walk and the step back. Each switch writes all three flags, so one is true and the pose before
 * it is cleared.
 */
#include "game/cutscenes/CharacterAIScript.h"

#include "engine/physics/Collider.h"
#include "game/cutscenes/CutsceneSupport.h"

using cutscenes::SetActive;
using cutscenes::SetBool;

void CharacterAIScript::Start() { Agent = GetComponent<engine::NavMeshAgent>(); }

// The goal is sent again in every pose: reaching the way point changes animator flags but does not
// stop the agent.
void CharacterAIScript::Update() { cutscenes::WalkTo(Agent, player); }

void CharacterAIScript::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetGameObject().CompareTag("WayPoint1")) return;
    SetActive(OhNoText, true);
    SetBool(anim, "Idle", true);
    SetBool(anim, "Start", false);
    SetBool(anim, "BackStep", false);
    SetBool(GateAnim, "Close", true);
}

void CharacterAIScript::StartAnimationAginPlay() {
    SetBool(anim, "Start", true);
    SetBool(anim, "Idle", false);
    SetBool(anim, "BackStep", false);
}

void CharacterAIScript::BackStepAnimation() {
    SetBool(anim, "Start", false);
    SetBool(anim, "Idle", false);
    SetBool(anim, "BackStep", true);
}

void CharacterAIScript::Reflect(engine::TypeBuilder<CharacterAIScript>& t) {
    t.Field("player", &CharacterAIScript::player)
        .Field("anim", &CharacterAIScript::anim)
        .Field("GateAnim", &CharacterAIScript::GateAnim)
        .Field("OhNoText", &CharacterAIScript::OhNoText);
    t.Operation("StartAnimationAginPlay", &CharacterAIScript::StartAnimationAginPlay)
        .Operation("BackStepAnimation", &CharacterAIScript::BackStepAnimation);
}
