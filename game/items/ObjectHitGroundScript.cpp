#include "game/items/ObjectHitGroundScript.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/enemies/EnemyScript.h"
#include "game/enemies/NoiseSignal.h"

void ObjectHitGroundScript::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag("Floor")) {
        // Without a sound the object still makes its noise: the enemy hears the landing.
        if (engine::AudioSource* sound = Sound.Get()) sound->Play();
        noise::Raise(GetWorld(), GetGameObject());
    }
    if (other.CompareTag("Enemy") || other.CompareTag("Enemy1")) {
        noise::Lower();
        if (auto* enemy = GetWorld().FindObjectOfType<EnemyScript>()) enemy->ResetPatrollingFunction();
    }
}
