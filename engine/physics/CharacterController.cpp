#include "engine/physics/CharacterController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr Vec3 kUp{0, 1, 0};
constexpr int kSlideIterations = 4;
}  // namespace

void CharacterController::SetRadius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    ShapeChanged();
}

void CharacterController::SetHeight(float height) {
    if (height == height_) return;
    height_ = height;
    ShapeChanged();
}

ColliderShape CharacterController::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.radius = radius_;
    s.height = height_;
    s.direction = 1;
    return s;
}

// On a ledge's edge the capsule meets a corner and gets a rounded contact normal; the
// surface right beside the contact (either side of it) decides whether it can be stood on.
bool CharacterController::Walkable(const Vec3& normal, const Vec3& point, const Vec3& capsuleCenter) const {
    const float minUp = std::cos(slopeLimit * Math::Deg2Rad) - 1e-4f;
    if (normal.y >= minUp) return true;
    if (normal.y <= 0) return false;
    Vec3 toward = Math::Normalized(Vec3(capsuleCenter.x - point.x, 0, capsuleCenter.z - point.z));
    if (toward == Vec3(0)) return false;
    auto& phys = PhysicsSystem::Of(GetWorld());
    for (float side : {1.0f, -1.0f}) {
        RaycastHit below;
        // From well above (a ray starting on a surface misses it), to just below the contact.
        const Vec3 from = point + toward * (side * 0.02f) + kUp * 0.1f;
        if (phys.Raycast(from, -kUp, 0.16f, Layers::Everything, false, &below, &GetGameObject()) &&
            below.normal.y >= minUp)
            return true;
    }
    return false;
}

Vec3 CharacterController::MoveCapsule(Vec3 c, const Vec3& motion, bool allowStep, unsigned& flags, bool& grounded) {
    auto& phys = PhysicsSystem::Of(GetWorld());
    const float skin = std::max(skinWidth, 0.001f);
    const float wallUp = std::cos(slopeLimit * Math::Deg2Rad) - 1e-4f;
    const Vec3 start = c;
    const float rise = std::max(motion.y, 0.0f);
    const float fall = std::max(-motion.y, 0.0f);
    const Vec3 horizontal(motion.x, 0, motion.z);
    const bool walking = glm::length(horizontal) > 1e-6f;
    const float climb = allowStep && grounded_ && walking ? std::max(stepOffset, 0.0f) + skin : 0.0f;
    flags = CollisionNone;
    grounded = false;
    PhysicsSystem::SweepHit hit;
    // How far the capsule may go along `dir` (unit) up to `length`, keeping its skin: the
    // sweep reaches a skin further so that a surface just beyond the move still counts.
    auto cast = [&](const Vec3& dir, float length, bool& touched) {
        touched = phys.SweepCapsule(*this, c, capsule_, dir * (length + skin), hit);
        return touched ? std::clamp(hit.distance - skin, 0.0f, length) : length;
    };
    bool touched = false;

    // Up: the jump first, then the height of a step.
    float raised = 0;
    if (rise + climb > 0) {
        raised = cast(kUp, rise + climb, touched);
        if (touched && raised < rise) flags |= CollisionAbove;
        c += kUp * raised;
    }

    // Across: slide along whatever is in the way.
    Vec3 remaining = horizontal;
    for (int i = 0; i < kSlideIterations && glm::length(remaining) > 1e-6f; ++i) {
        const float length = glm::length(remaining);
        const Vec3 dir = remaining / length;
        const float travel = cast(dir, length, touched);
        c += dir * travel;
        if (!touched) break;
        Vec3 rest = dir * (length - travel);
        // A corner higher than a step is a wall, however round it meets the capsule.
        const bool low = hit.point.y - (start.y - capsule_.Height() / 2) <= std::max(stepOffset, 0.0f) + skin;
        if (hit.normal.y >= wallUp && low) {
            // A walkable slope: follow its surface.
            rest -= hit.normal * glm::dot(rest, hit.normal);
        } else {
            // A wall (or too steep): keep only the motion along it, horizontally.
            flags |= CollisionSides;
            Vec3 across = Math::Normalized(Vec3(hit.normal.x, 0, hit.normal.z));
            if (across == Vec3(0)) across = hit.normal;
            rest -= across * glm::dot(rest, across);
            rest.y = std::min(rest.y, 0.0f);
        }
        remaining = rest;
    }

    // Down: undo the step height, fall, and keep to the ground when walking down.
    const float undo = std::max(0.0f, raised - rise);
    const float snap = grounded_ && motion.y <= 0 ? std::max(stepOffset, 0.0f) : 0.0f;
    const float owed = undo + fall;
    const float down = cast(-kUp, owed + snap, touched);
    if (touched) {
        const bool ground = Walkable(hit.normal, hit.point, c);
        // The ground under the capsule when the move began (it floats on its skin).
        const float startGround = start.y - capsule_.Height() / 2 - skin;
        const bool tooHigh = hit.point.y - startGround > std::max(stepOffset, 0.0f) + 1e-3f;
        if (climb > 0 && ((!ground && down <= owed) || tooHigh)) {
            // The step landed on something that cannot be stood on, or higher than a step
            // (the corner of a tall ledge): walk without stepping.
            return MoveCapsule(start, motion, false, flags, grounded);
        }
        if (ground) {
            c -= kUp * down;
            flags |= CollisionBelow;
            grounded = true;
        } else {
            // Too steep to stand on: go down as far as it allows, then slide down along it.
            const float travel = std::min(down, owed);
            c -= kUp * travel;
            flags |= CollisionSides;
            Vec3 rest = -kUp * (owed - travel);
            rest -= hit.normal * glm::dot(rest, hit.normal);
            if (const float length = glm::length(rest); length > 1e-6f) {
                const Vec3 dir = rest / length;
                c += dir * cast(dir, length, touched);
            }
        }
    } else {
        c -= kUp * owed;
    }
    if (climb > 0 && !grounded) {
        // Stepping is for walking along the ground; off a ledge, move as if not stepping.
        return MoveCapsule(start, motion, false, flags, grounded);
    }
    return c;
}

CollisionFlags CharacterController::Move(const Vec3& motion) {
    if (!IsAlive() || !IsActiveAndEnabled()) return CollisionNone;
    if (glm::length(motion) < minMoveDistance) return flags_;
    auto& phys = PhysicsSystem::Of(GetWorld());
    Transform& t = GetTransform();
    const Vec3 scale = t.LossyScale();
    capsule_ = ShapeRules::ScaledCapsule(radius_, height_, 1, scale);
    const Vec3 startPosition = t.Position();
    const Vec3 offset = t.Rotation() * (Center() * scale);
    Vec3 c = startPosition + offset;

    // Out of anything solid it was put into (spawned in a floor, a lift rising into it).
    for (int i = 0; i < 4; ++i) {
        Vec3 push = phys.CapsulePenetration(*this, c, capsule_);
        if (glm::length(push) < 1e-5f) break;
        c += push * 1.01f;
    }

    unsigned flags = CollisionNone;
    bool grounded = false;
    c = MoveCapsule(c, motion, true, flags, grounded);

    const Vec3 endPosition = c - offset;
    t.SetPosition(endPosition);
    phys.SyncCollider(*this);
    grounded_ = grounded;
    flags_ = static_cast<CollisionFlags>(flags);
    const float dt = GetWorld().GetTime().deltaTime;
    velocity_ = dt > 0 ? (endPosition - startPosition) / dt : Vec3(0);
    return flags_;
}

}  // namespace engine
