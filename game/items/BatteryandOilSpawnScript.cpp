#include "game/items/BatteryandOilSpawnScript.h"

#include "game/items/SpawnPlacement.h"

void BatteryandOilSpawnScript::Start() {
    items::PlaceWithoutRepeats(*this, "BatteryandOilSpawnScript", RandomSpawnPoints, AllObjectsAppear, usedValues);
}
