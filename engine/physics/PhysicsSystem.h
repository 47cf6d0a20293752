#pragma once
// The physics world of one World, over Bullet (kept out of this header so that nothing
// above the engine sees it). It steps every 0.02 s of game time after the FixedUpdate
// walk, keeps colliders and bodies in step with their transforms both ways, and then
// calls OnTriggerEnter / OnTriggerExit / OnCollisionEnter on both objects of every
// contact that started or ended in that step.
//
// Colliders find it themselves (PhysicsSystem::Of adds one to a world that has none),
// so a scene gets physics by holding colliders; the runner adds it up front.
#include "engine/core/World.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/ShapeRules.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Collider;
class Rigidbody;
class CharacterController;

class PhysicsSystem : public System {
public:
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;

    // The world's physics system, added on first use.
    static PhysicsSystem& Of(World& world);

    void FixedStep(float dt) override;
    void ComponentRemoved(Component& c) override;

    Vec3 Gravity() const;
    void SetGravity(const Vec3& g);
    // Whether queries that do not say otherwise hit trigger volumes (on by default).
    bool QueriesHitTriggers() const;
    void SetQueriesHitTriggers(bool hit);

    // ---- queries (see Physics.h for the game-facing forms) ----
    // `ignore`: an object whose colliders the ray passes through (a controller probing
    // from inside its own capsule).
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t layerMask,
                 bool hitTriggers, RaycastHit* hit, const GameObject* ignore = nullptr);
    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, std::uint32_t layerMask, bool hitTriggers);

    // ---- used by the physics components ----
    // Rebuilds the physics presence of an object (and of the colliders below it) from its
    // current components; called when colliders or bodies come, go, or are switched.
    void Refresh(GameObject& object);
    // A collider's shape, centre or trigger flag changed: its object is built again before
    // the next step or query.
    void ColliderChanged(Collider& collider);
    // An upright capsule (centre, size in world units) swept by `delta` against solid
    // colliders other than `self`'s; true with the first hit.
    struct SweepHit {
        float distance = 0;
        Vec3 point{0, 0, 0};
        Vec3 normal{0, 0, 0};
        Collider* collider = nullptr;
    };
    bool SweepCapsule(const Collider& self, const Vec3& center, const ShapeRules::Capsule& capsule, const Vec3& delta,
                      SweepHit& hit);
    // The smallest push that takes the capsule out of static and kinematic solids (it is
    // never pushed out of simulated bodies); zero when it overlaps nothing.
    Vec3 CapsulePenetration(const Collider& self, const Vec3& center, const ShapeRules::Capsule& capsule);
    // Moves `self`'s collision object to its transform at once (the controller moves
    // between steps and its next sweep must start from there).
    void SyncCollider(Collider& self);

    // Number of contacts being tracked (tests and diagnostics).
    std::size_t ContactPairCount() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
