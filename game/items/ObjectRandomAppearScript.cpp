#include "game/items/ObjectRandomAppearScript.h"

#include "engine/core/World.h"
#include "game/items/SpawnPlacement.h"

void ObjectRandomAppearScript::Start() {
    RandomSpawnPoints.clear();
    for (engine::GameObject* point : GetWorld().FindGameObjectsWithTag("RandomPoints")) RandomSpawnPoints.emplace_back(point);
    items::PlaceWithoutRepeats(*this, "ObjectRandomAppearScript", RandomSpawnPoints, AllObjectsAppear, usedValues);
}
