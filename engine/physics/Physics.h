#pragma once
// What game code asks of the physics of its world. The first argument says whose: a
// component (the world of its object) or a world.
//
//   RaycastHit hit;
//   if (Physics::Raycast(*this, cam.Position(), cam.Forward(), hit)) ...   // nearest hit, any length
//   if (Physics::Raycast(*this, origin, down, hit, 1.1f, Layers::GetMask({"Floor"}))) ...
//   for (Collider* c : Physics::OverlapSphere(*this, eye, 10, targetMask)) ...
//
// Casts skip the "Ignore Raycast" layer unless the mask names it; whether trigger volumes
// are hit follows the world's setting (on by default) unless a query says otherwise.
// Before any collider exists nothing is hit.
#include "engine/core/Layers.h"
#include "engine/physics/PhysicsTypes.h"

#include <cstdint>
#include <vector>

namespace engine {

class Component;
class World;

class Physics {
public:
    // The world a call is about: given directly, or the world of a component's object.
    class Scope {
    public:
        Scope(World& world) : world_(&world) {}
        Scope(const Component& component);
        World& GetWorld() const { return *world_; }

    private:
        World* world_;
    };

    static bool Raycast(Scope scope, const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = Infinity, std::uint32_t layerMask = Layers::DefaultRaycastMask,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Scope scope, const Vec3& origin, const Vec3& direction, float maxDistance = Infinity,
                        std::uint32_t layerMask = Layers::DefaultRaycastMask,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Scope scope, const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        std::uint32_t layerMask = Layers::DefaultRaycastMask,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider touching the sphere, each once.
    static std::vector<Collider*> OverlapSphere(Scope scope, const Vec3& center, float radius,
                                                std::uint32_t layerMask = Layers::Everything,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // The world's setting: do queries hit trigger volumes.
    static bool QueriesHitTriggers(Scope scope);
    static void SetQueriesHitTriggers(Scope scope, bool hit);

    static Vec3 Gravity(Scope scope);
    static void SetGravity(Scope scope, const Vec3& gravity);
};

}  // namespace engine
