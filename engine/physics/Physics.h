#pragma once
// What game code asks of the physics of the current world:
//
//   RaycastHit hit;
//   if (Physics::Raycast(cam.Position(), cam.Forward(), hit)) ...        // nearest hit, any length
//   if (Physics::Raycast(origin, down, hit, 1.1f, Layers::GetMask({"Floor"}))) ...
//   for (Collider* c : Physics::OverlapSphere(eye, 10, targetMask)) ...
//
// Casts skip the "Ignore Raycast" layer unless the mask names it; whether trigger volumes
// are hit follows the one global setting (on by default) unless a query says otherwise.
// Without a world (or before any collider exists) nothing is hit.
#include "engine/core/Layers.h"
#include "engine/physics/PhysicsTypes.h"

#include <cstdint>
#include <vector>

namespace engine {

class Physics {
public:
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = Infinity,
                        std::uint32_t layerMask = Layers::DefaultRaycastMask,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = Infinity,
                        std::uint32_t layerMask = Layers::DefaultRaycastMask,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        std::uint32_t layerMask = Layers::DefaultRaycastMask,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider touching the sphere, each once.
    static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                                std::uint32_t layerMask = Layers::Everything,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // The global setting: do queries hit trigger volumes.
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    static Vec3 Gravity();
    static void SetGravity(const Vec3& gravity);
};

}  // namespace engine
