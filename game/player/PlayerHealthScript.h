#pragma once
// The player's health. It also keeps the object that made the last noise, for the enemies.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"

class PlayerHealthScript : public engine::Component {
public:
    engine::Ref<engine::GameObject> TempGameObject;  // the last noise's source; empty at start

    // The player is caught (an enemy's blow, a fixed trap). Its work belongs to the health bar.
    void EnemyAttackHealthDecrease() {}

    static void Reflect(engine::TypeBuilder<PlayerHealthScript>& t) {
        t.Field("TempGameObject", &PlayerHealthScript::TempGameObject);
    }
};
