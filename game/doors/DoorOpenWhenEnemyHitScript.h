#pragma once
// A trigger volume spanning a doorway: an enemy walking in swings the door open, walking
// out swings it back, so the enemies pass through doors the navigation mesh runs through.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

class DoorOpenWhenEnemyHitScript : public engine::Component {
public:
    engine::Ref<engine::GameObject> Door;  // the leaf carrying the DoorRotationLite

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<DoorOpenWhenEnemyHitScript>& t) {
        t.Field("Door", &DoorOpenWhenEnemyHitScript::Door);
    }

private:
    void Swing(engine::Collider& other);
};
