/*
 * Keeps the noise state in two places owned by others: a static flag on EnemyScript and an object
 * reference on the player's health component. Source gives the object only while the flag is up.
 */
#include "game/enemies/NoiseSignal.h"

#include "engine/core/World.h"
#include "game/enemies/EnemyScript.h"
#include "game/player/PlayerHealthScript.h"

namespace noise {

void Raise(engine::World& world, engine::GameObject& source) {
    if (auto* health = world.FindObjectOfType<PlayerHealthScript>()) health->TempGameObject = &source;
    EnemyScript::ObjectHitonGroundCheck = true;
}

void Lower() { EnemyScript::ObjectHitonGroundCheck = false; }

bool Pending() { return EnemyScript::ObjectHitonGroundCheck; }

engine::GameObject* Source(engine::World& world) {
    if (!EnemyScript::ObjectHitonGroundCheck) return nullptr;
    auto* health = world.FindObjectOfType<PlayerHealthScript>();
    engine::GameObject* source = health ? health->TempGameObject.Get() : nullptr;
    // Clearing the flag here keeps Pending from reporting a noise that has no source left.
    if (!source) Lower();
    return source;
}

}  // namespace noise
