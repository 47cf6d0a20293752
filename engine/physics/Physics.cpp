/*
 * Static entry points that find the PhysicsSystem of the scope's world and hand the call to it.
 * Queries first turn their trigger option into a plain yes or no. Nothing is stored here: gravity
 * and the trigger setting are read from and written to that world's system.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Component.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

namespace {
PhysicsSystem& Of(const Physics::Scope& scope) { return PhysicsSystem::Of(scope.GetWorld()); }

// The world's setting is read at the time of the query, so changing it affects the next UseGlobal
// call. An explicit option overrides it either way.
bool HitsTriggers(const PhysicsSystem& p, QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::UseGlobal ? p.QueriesHitTriggers() : q == QueryTriggerInteraction::Collide;
}
}  // namespace

// Keeps only a pointer to the world, so a scope must not be kept longer than that world.
Physics::Scope::Scope(const Component& component) : world_(&component.GetWorld()) {}

bool Physics::Raycast(Scope scope, const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    PhysicsSystem& p = Of(scope);
    return p.Raycast(origin, direction, maxDistance, layerMask, HitsTriggers(p, triggers), &hit);
}

bool Physics::Raycast(Scope scope, const Vec3& origin, const Vec3& direction, float maxDistance,
                      std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    PhysicsSystem& p = Of(scope);
    // The null hit asks only whether something was struck.
    return p.Raycast(origin, direction, maxDistance, layerMask, HitsTriggers(p, triggers), nullptr);
}

bool Physics::Raycast(Scope scope, const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    // The ray's direction is passed on as it is, without being normalized here.
    return Raycast(scope, ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(Scope scope, const Vec3& center, float radius, std::uint32_t layerMask,
                                              QueryTriggerInteraction triggers) {
    PhysicsSystem& p = Of(scope);
    return p.OverlapSphere(center, radius, layerMask, HitsTriggers(p, triggers));
}

bool Physics::QueriesHitTriggers(Scope scope) { return Of(scope).QueriesHitTriggers(); }
void Physics::SetQueriesHitTriggers(Scope scope, bool hit) { Of(scope).SetQueriesHitTriggers(hit); }

Vec3 Physics::Gravity(Scope scope) { return Of(scope).Gravity(); }
void Physics::SetGravity(Scope scope, const Vec3& gravity) { Of(scope).SetGravity(gravity); }

}  // namespace engine
