/*
 * Sends the character to Target and lets the volumes he enters set his animator flags. The flags
 * are set but not cleared here, so "Move" is still true when "EndGame" joins it.
 */
#include "game/cutscenes/EndPlayerRunScript.h"

#include "engine/physics/Collider.h"
#include "game/cutscenes/CutsceneSupport.h"

void EndPlayerRunScript::Start() {
    Agent = GetComponent<engine::NavMeshAgent>();
    // Target's position is read this once; moving it later does not change his path.
    cutscenes::WalkTo(Agent, Target);
}

void EndPlayerRunScript::OnTriggerEnter(engine::Collider& other) {
    const engine::GameObject& volume = other.GetGameObject();
    if (volume.CompareTag("WayPoint1")) cutscenes::SetBool(Anim, "Move", true);
    if (volume.CompareTag("WayPoint2")) cutscenes::SetBool(Anim, "EndGame", true);
}

void EndPlayerRunScript::Reflect(engine::TypeBuilder<EndPlayerRunScript>& t) {
    t.Field("Target", &EndPlayerRunScript::Target).Field("Anim", &EndPlayerRunScript::Anim);
}
