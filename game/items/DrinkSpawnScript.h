#pragma once
// Moves the one drink to one of several places each time the gameplay scene starts: when it
// starts, Drink goes to the position of an entry of Location drawn at random; its rotation
// stays as it was.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"

#include <vector>

class DrinkSpawnScript : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> Location;  // the candidate places
    engine::Ref<engine::GameObject> Drink;                  // the drink to move

    void Start() override;

    static void Reflect(engine::TypeBuilder<DrinkSpawnScript>& t) {
        t.Field("Location", &DrinkSpawnScript::Location).Field("Drink", &DrinkSpawnScript::Drink);
    }
};
