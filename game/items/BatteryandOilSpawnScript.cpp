#include "game/items/BatteryandOilSpawnScript.h"

#include "game/items/SpawnPlacement.h"

void BatteryandOilSpawnScript::Start() {
    usedValues.clear();  // this start's draws only, whatever a scene file (a dump) held
    items::PlaceWithoutRepeats(*this, "BatteryandOilSpawnScript", RandomSpawnPoints, AllObjectsAppear, usedValues);
}
