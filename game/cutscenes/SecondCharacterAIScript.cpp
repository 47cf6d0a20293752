/*
 * Sends the character to Target, hides the caption left from the first shot, and turns his walk
 * into idle when he enters the "WayPoint2" volume.
 */
#include "game/cutscenes/SecondCharacterAIScript.h"

#include "engine/physics/Collider.h"
#include "game/cutscenes/CutsceneSupport.h"

void SecondCharacterAIScript::Start() {
    Agent = GetComponent<engine::NavMeshAgent>();
    cutscenes::WalkTo(Agent, Target);
    cutscenes::SetActive(OhNoText, false);
}

void SecondCharacterAIScript::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetGameObject().CompareTag("WayPoint2")) return;
    // The pose alone changes here; the agent keeps the destination it was given in Start.
    cutscenes::SetBool(anim, "Idle", true);
    cutscenes::SetBool(anim, "Start", false);
}

void SecondCharacterAIScript::Reflect(engine::TypeBuilder<SecondCharacterAIScript>& t) {
    t.Field("Target", &SecondCharacterAIScript::Target)
        .Field("anim", &SecondCharacterAIScript::anim)
        .Field("OhNoText", &SecondCharacterAIScript::OhNoText);
}
