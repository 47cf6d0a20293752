#pragma once
// A physics-body walker with its own gravity: walks on the "Horizontal" and "Vertical"
// axes relative to where LookTransform faces, jumps on "Jump" when a ray along gravity
// finds ground, and keeps itself upright against its gravity.
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"

namespace engine {
class Rigidbody;
}

class PlayerMovement : public engine::Component {
public:
    engine::Ref<engine::GameObject> LookTransform;
    engine::Vec3 Gravity{0, -9.81f, 0};
    float RotationRate = 0.1f;
    float Velocity = 8;
    float GroundControl = 1;
    float AirControl = 0.2f;
    float JumpVelocity = 5;
    float GroundHeight = 1.1f;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    bool JumpRequested() const { return jump; }

    static void Reflect(engine::TypeBuilder<PlayerMovement>& t) {
        t.Field("LookTransform", &PlayerMovement::LookTransform)
            .Field("Gravity", &PlayerMovement::Gravity)
            .Field("RotationRate", &PlayerMovement::RotationRate)
            .Field("Velocity", &PlayerMovement::Velocity)
            .Field("GroundControl", &PlayerMovement::GroundControl)
            .Field("AirControl", &PlayerMovement::AirControl)
            .Field("JumpVelocity", &PlayerMovement::JumpVelocity)
            .Field("GroundHeight", &PlayerMovement::GroundHeight);
    }

private:
    bool jump = false;  // a press waiting for the next physics step
};
