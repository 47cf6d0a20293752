#pragma once
// Puts the batteries and the fuel in different places each time the gameplay scene starts:
// when it starts, one copy of each template of AllObjectsAppear goes to a spawn point of
// RandomSpawnPoints (as set in the scene) drawn at random, never one point twice.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Template.h"

#include <vector>

class BatteryandOilSpawnScript : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> RandomSpawnPoints;  // each gives a position and a rotation
    std::vector<engine::Template> AllObjectsAppear;                  // the items, one copy each

    void Start() override;

    static void Reflect(engine::TypeBuilder<BatteryandOilSpawnScript>& t) {
        t.Field("RandomSpawnPoints", &BatteryandOilSpawnScript::RandomSpawnPoints)
            .Field("AllObjectsAppear", &BatteryandOilSpawnScript::AllObjectsAppear)
            .Field("usedValues", &BatteryandOilSpawnScript::usedValues);
    }

private:
    std::vector<int> usedValues;  // indices of RandomSpawnPoints taken, in the order drawn
};
