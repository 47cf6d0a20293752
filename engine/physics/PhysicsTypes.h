#pragma once
// Plain records the physics layer hands to game code: rays, ray-cast hits, contacts and
// collisions, and the small enumerations of its API.
#include "engine/math/Math.h"

#include <limits>
#include <vector>

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};  // normalised by the casts
    Vec3 GetPoint(float distance) const { return origin + Math::Normalized(direction) * distance; }
};

// What a ray cast rests on. The pointers are good for the current frame, like the results
// of the find functions; keep a Ref to hold on to the object longer.
struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, if any
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0;
};

// Whether a query sees trigger volumes: as the global setting says, always, or never.
enum class QueryTriggerInteraction { UseGlobal, Collide, Ignore };

enum class ForceMode {
    Force,           // mass × acceleration, spread over the step
    Acceleration,    // ignores mass, spread over the step
    Impulse,         // mass × velocity change, at once
    VelocityChange,  // velocity change at once, ignores mass
};

struct ContactPoint {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};  // points from the other collider towards this one
    float separation = 0;  // negative while the shapes overlap
};

// Passed to OnCollisionEnter: the other side of the contact, seen from the receiver.
struct Collision {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    Vec3 relativeVelocity{0, 0, 0};  // receiver's velocity minus the other's
    std::vector<ContactPoint> contacts;
};

// Which sides a CharacterController touched during its last Move.
enum CollisionFlags : unsigned {
    CollisionNone = 0,
    CollisionSides = 1,
    CollisionAbove = 2,
    CollisionBelow = 4,
};

inline constexpr float Infinity = std::numeric_limits<float>::infinity();

}  // namespace engine
