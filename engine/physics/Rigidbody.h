#pragma once
// A simulated body for the colliders of its object. The fields are read by the physics
// step, so game code switches them directly (rb->isKinematic = true); the step writes
// the body's motion back into `velocity` and `angularVelocity` and into the transform.
#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Reflect.h"

namespace engine {

class Rigidbody : public Component {
public:
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    // Moved by its transform only; pushes simulated bodies but is pushed by nothing.
    bool isKinematic = false;
    // Off: the body's colliders touch nothing, fire nothing and are not hit by queries.
    bool detectCollisions = true;
    bool freezeRotation = false;
    Vec3 velocity{0, 0, 0};
    Vec3 angularVelocity{0, 0, 0};  // radians per second

    // Force and Acceleration act over the next physics step; Impulse and VelocityChange
    // change `velocity` at once. Ignored while kinematic.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Rigidbody>& t) {
        t.Field("mass", &Rigidbody::mass)
            .Field("drag", &Rigidbody::drag)
            .Field("angularDrag", &Rigidbody::angularDrag)
            .Field("useGravity", &Rigidbody::useGravity)
            .Field("isKinematic", &Rigidbody::isKinematic)
            .Field("detectCollisions", &Rigidbody::detectCollisions)
            .Field("freezeRotation", &Rigidbody::freezeRotation)
            .Field("velocity", &Rigidbody::velocity)
            .Field("angularVelocity", &Rigidbody::angularVelocity);
    }

private:
    friend class PhysicsSystem;
    Vec3 pendingForce_{0, 0, 0};  // world force for the next step
};

}  // namespace engine
