#include "game/items/ObjectRandomAppearScript.h"

#include "engine/core/World.h"
#include "game/items/SpawnPlacement.h"

void ObjectRandomAppearScript::Start() {
    usedValues.clear();  // this start's draws only, whatever a scene file (a dump) held
    RandomSpawnPoints.clear();
    for (engine::GameObject* point : GetWorld().FindGameObjectsWithTag("RandomPoints")) RandomSpawnPoints.emplace_back(point);
    items::PlaceWithoutRepeats(*this, "ObjectRandomAppearScript", RandomSpawnPoints, AllObjectsAppear, usedValues);
}
