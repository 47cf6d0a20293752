#pragma once
// The car in the garage. Once the car key sets its step it drives itself, a fixed step per
// frame along its own axes, until it runs into the solid "End" wall across the garage door:
// then the screen fades, the escape by car is saved and, after two seconds, the cut-scene
// scene loads.
//
// It sits on the car's body (the object with the body's Rigidbody) so the physics tells it
// of the contact. A parked car's body is kinematic, so the player cannot shove it; while it
// drives the body is simulated (no gravity, no turning), since only a simulated body
// reports running into a static wall.
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Reflect.h"

class CarMovingScript : public engine::Component {
public:
    static constexpr int CutSceneBuildIndex = 3;
    static constexpr float EndSeconds = 2.0f;  // from the fade to the cut-scene scene

    float x = 0, y = 0, z = 0;  // units per frame along the car's own axes
    engine::Ref<engine::GameObject> EndFadePanel;

    void Update() override;
    void OnCollisionEnter(engine::Collision& collision) override;

    // Saves the escape by car at once and loads the cut-scene scene EndSeconds later.
    engine::Routine TimeDelay();

    static void Reflect(engine::TypeBuilder<CarMovingScript>& t) {
        t.Field("x", &CarMovingScript::x)
            .Field("y", &CarMovingScript::y)
            .Field("z", &CarMovingScript::z)
            .Field("EndFadePanel", &CarMovingScript::EndFadePanel);
    }

private:
    bool ended_ = false;
};
