/*
 * Answers a tagged body entering the trigger with a sound, an animator flag and a hit on the
 * player's health.
 */
#include "game/weapons/TrapScript.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/interaction/ProbeUi.h"
#include "game/player/PlayerHealthScript.h"

void TrapScript::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    probe_ui::Play(Audio);
    probe_ui::SetBool(Anim, "Trap", true);
    // Looked up at each entry; without one, sound and animation still run.
    if (auto* health = GetWorld().FindObjectOfType<PlayerHealthScript>()) health->EnemyAttackHealthDecrease();
}

void TrapScript::Reflect(engine::TypeBuilder<TrapScript>& t) {
    t.Field("Anim", &TrapScript::Anim).Field("Audio", &TrapScript::Audio);
}
