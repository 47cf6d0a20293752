#include "engine/physics/Physics.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

namespace {
bool g_queriesHitTriggers = true;

bool HitsTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::UseGlobal ? g_queriesHitTriggers : q == QueryTriggerInteraction::Collide;
}

PhysicsSystem* Current() {
    World* w = World::Current();
    return w ? &PhysicsSystem::Of(*w) : nullptr;
}
}  // namespace

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    PhysicsSystem* p = Current();
    return p && p->Raycast(origin, direction, maxDistance, layerMask, HitsTriggers(triggers), &hit);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    PhysicsSystem* p = Current();
    return p && p->Raycast(origin, direction, maxDistance, layerMask, HitsTriggers(triggers), nullptr);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, std::uint32_t layerMask,
                                              QueryTriggerInteraction triggers) {
    PhysicsSystem* p = Current();
    return p ? p->OverlapSphere(center, radius, layerMask, HitsTriggers(triggers)) : std::vector<Collider*>{};
}

bool Physics::QueriesHitTriggers() { return g_queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { g_queriesHitTriggers = hit; }

Vec3 Physics::Gravity() {
    PhysicsSystem* p = Current();
    return p ? p->Gravity() : Vec3(0, -9.81f, 0);
}

void Physics::SetGravity(const Vec3& gravity) {
    if (PhysicsSystem* p = Current()) p->SetGravity(gravity);
}

}  // namespace engine
