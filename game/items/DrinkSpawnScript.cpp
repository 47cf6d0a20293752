/*
 * Picks one place at random and copies its position onto the drink.
 */
#include "game/items/DrinkSpawnScript.h"

#include "engine/core/Transform.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"

void DrinkSpawnScript::Start() {
    if (Location.empty()) {
        engine::Log::Warning("DrinkSpawnScript on '{}': no Location to move the drink to", Name());
        return;
    }
    // The upper bound is exclusive: three places give 0, 1 or 2.
    const int k = engine::Random::Range(0, static_cast<int>(Location.size()));
    engine::GameObject* drink = Drink.Get();
    const engine::GameObject* place = Location[k].Get();
    // If either reference is unset, the drink stays put.
    if (drink && place) drink->GetTransform().SetPosition(place->GetTransform().Position());
}
