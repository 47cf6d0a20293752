#pragma once
// What the film components share: switching the scene objects they were given, which may be
// left empty in a scene (the films have no error paths; a missing piece is simply not shown).
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"

#include <string_view>

namespace cutscenes {

inline void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.Get()) o->SetActive(active);
}

inline void SetBool(const engine::Ref<engine::Animator>& animator, std::string_view name, bool value) {
    if (engine::Animator* a = animator.Get()) a->SetBool(name, value);
}

// Sends the agent to the anchor's current position; nothing when either is missing.
inline void WalkTo(engine::NavMeshAgent* agent, const engine::Ref<engine::GameObject>& anchor) {
    if (agent && anchor.Get()) agent->SetDestination(anchor.Get()->GetTransform().Position());
}

// Replaces the live save record with the file's, as every film component that reads it does.
void ReloadSaveRecord();

}  // namespace cutscenes
