#pragma once
// A walking capsule, moved only by Move: it slides along walls, climbs ledges up to
// `stepOffset`, walks slopes up to `slopeLimit`, keeps to the ground when walking down,
// and is pushed by nothing. It is a collider like any other, so it enters trigger volumes
// and simulated bodies bump into it. The capsule stays upright whatever the object's
// rotation, and keeps `skinWidth` of air between itself and what it stands on.
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/ShapeRules.h"

namespace engine {

class CharacterController : public Collider {
public:
    // The capsule's size, in the object's frame; setters, as for every collider's shape.
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    float Height() const { return height_; }  // end to end
    void SetHeight(float height);
    // How it walks: read by Move only.
    float slopeLimit = 45;  // degrees
    float stepOffset = 0.3f;
    float skinWidth = 0.08f;
    float minMoveDistance = 0.001f;  // shorter moves are ignored

    // Moves by `motion` (world units, this frame's displacement) as far as the world lets
    // it; returns the sides it touched.
    CollisionFlags Move(const Vec3& motion);
    // Touched the ground during the last Move.
    bool IsGrounded() const { return grounded_; }
    // Displacement of the last Move over the time of the frame or step it ran in.
    Vec3 Velocity() const { return velocity_; }
    CollisionFlags Flags() const { return flags_; }

    ColliderShape Shape() const override;
    bool IsWalkableGeometry() const override { return false; }

    static void Reflect(TypeBuilder<CharacterController>& t) {
        t.Inherit<Collider>()
            .Field("radius", &CharacterController::radius_)
            .Field("height", &CharacterController::height_)
            .Field("slopeLimit", &CharacterController::slopeLimit)
            .Field("stepOffset", &CharacterController::stepOffset)
            .Field("skinWidth", &CharacterController::skinWidth)
            .Field("minMoveDistance", &CharacterController::minMoveDistance);
    }

private:
    Vec3 MoveCapsule(Vec3 c, const Vec3& motion, bool allowStep, unsigned& flags, bool& grounded);
    bool Walkable(const Vec3& normal, const Vec3& point, const Vec3& capsuleCenter) const;

    float radius_ = 0.5f;
    float height_ = 2;
    bool grounded_ = false;
    Vec3 velocity_{0, 0, 0};
    CollisionFlags flags_ = CollisionNone;
    ShapeRules::Capsule capsule_;  // scaled for the current move
};

}  // namespace engine
