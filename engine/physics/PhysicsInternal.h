#pragma once
// The physics system's own header, shared by its files and by no one else: the Bullet world
// of one World and the bookkeeping that ties Bullet's objects to colliders and bodies.
//
//   PhysicsShapes.cpp    a collider's shape as a Bullet shape
//   PhysicsBodies.cpp    building objects and bodies, and keeping them in step with the scene
//   PhysicsContacts.cpp  contacts read from Bullet, and their events delivered to components
//   PhysicsQueries.cpp   rays, overlaps and the character controller's capsule sweeps
//   PhysicsSystem.cpp    the system: the step and the public face
#include "engine/physics/PhysicsSystem.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <array>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

struct PhysicsSystem::Impl {
    struct PhysObject;

    // One collider's shape, standalone (its own collision object) or a child of its body's
    // compound shape.
    struct ColliderEntry {
        Collider* collider = nullptr;
        PhysObject* owner = nullptr;
        int childIndex = -1;
        std::vector<btScalar> meshVertices;  // the mesh arrays outlive the shape below
        std::vector<int> meshIndices;
        std::unique_ptr<btTriangleIndexVertexArray> meshArray;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionObject> object;
        Vec3 offset{0, 0, 0};
    };

    // Everything physical about one scene object.
    struct PhysObject {
        // What every step reads of every object first, together.
        GameObject* object = nullptr;
        Transform* transform = nullptr;
        std::uint64_t transformVersion = ~std::uint64_t{0};  // the version last read
        Rigidbody* rb = nullptr;  // on this object, active
        Rigidbody* bodyAbove = nullptr;  // the nearest active one above it (its volumes move with it)
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btEmptyShape> empty;  // a body with no solid collider
        std::unique_ptr<btRigidBody> body;
        std::vector<ColliderEntry> entries;  // reserved before filling, so children may point in
        std::vector<ColliderEntry*> children;  // the compound's children by index
        bool isStatic = true;   // nothing here or above moves it but its transform
        bool collides = true;   // false while its body's collision detection is off
        bool changed = false;   // a collider here asked to be built again
        bool asleep = false;    // its body was asleep at the last step, its stop written back
        Vec3 lastPosition{0, 0, 0};
        Quat lastRotation{1, 0, 0, 0};
        Vec3 scale{1, 1, 1};  // the world scale the shapes were built for
        // Body settings last given to Bullet.
        bool kinematic = false, gravity = true, freeze = false, detect = true;
        float mass = 1, drag = 0, angularDrag = 0;
        Vec3 lastVelocity{0, 0, 0}, lastAngularVelocity{0, 0, 0};
        Vec3 stepStartVelocity{0, 0, 0};  // for the relative velocity of collisions
    };

    using PairKey = std::pair<std::uint64_t, std::uint64_t>;  // collider serials, smaller first

    // Two colliders touching now.
    struct TouchingPair {
        PairKey key;
        Ref<Collider> a, b;
        bool trigger = false;
    };

    // What Bullet's manifolds say about one pair of colliders this step.
    struct Contact {
        PairKey key;
        Collider* a;
        Collider* b;
        PhysObject* pa;
        PhysObject* pb;
        float minSeparation;
        const btPersistentManifold* manifold;
        bool swapped;  // a is the manifold's body 1
    };

    struct Event {
        enum class Kind { TriggerEnter, TriggerExit, CollisionEnter };
        Event(Kind k, Ref<Collider> first, Ref<Collider> second) : kind(k), a(std::move(first)), b(std::move(second)) {}
        Kind kind;
        Ref<Collider> a, b;
        Vec3 velocityA{0, 0, 0}, velocityB{0, 0, 0};
        std::vector<ContactPoint> contactsOnA;  // normals pointing towards a
    };

    // Pairs of two static objects never meet; an object never meets itself, nor a body the
    // volumes of its own parts (they move with it, and their contacts would swallow its own).
    struct BroadphaseFilter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };

    World& world;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    BroadphaseFilter filter;
    std::vector<std::unique_ptr<PhysObject>> objects;  // in the order they first appeared
    std::unordered_map<const GameObject*, PhysObject*> byObject;
    std::vector<Ref<GameObject>> changedObjects;  // to be built again before the next step or query
    // What a step looks at of every object, side by side, so that the many that did not
    // move cost one look each: the transform, and the version it had when last read (a
    // copy of the object's own `transformVersion`, which stays the one that counts).
    struct Watch {
        const Transform* transform;
        std::uint64_t version;
        PhysObject* po;
    };
    std::vector<Watch> watches;       // of `objects`, in their order
    std::vector<PhysObject*> bodies;  // the objects with a body, in the order of `objects`
    bool listsStale = false;          // `objects` changed since the two lists were made
    std::vector<TouchingPair> pairs;  // touching now, sorted by key
    std::vector<TouchingPair> nextPairs;
    std::vector<Contact> contacts;  // this step's, reused
    std::uint64_t syncedFrame = ~0ull;
    // Something moved, came or went since the contacts were last read. While nothing does
    // (a house at rest), Bullet's contacts stay as they are and reading them is skipped.
    bool sceneChanged = true;
    bool queriesHitTriggers = true;

    explicit Impl(World& w);
    ~Impl();  // takes everything out of Bullet without waking anything

    static bool Usable(const Component* c) { return c && c->IsAlive() && c->IsActiveAndEnabled(); }
    static PhysObject* OwnerOf(const btCollisionObject* o) { return static_cast<PhysObject*>(o->getUserPointer()); }
    // The collider behind a collision object; `childIndex` picks a compound's child.
    static Collider* ColliderOf(const btCollisionObject* o, int childIndex);
    static bool IsSimulated(const PhysObject* po) { return po && po->body && !po->kinematic; }
    PhysObject* Find(const GameObject& o) const {
        auto it = byObject.find(&o);
        return it == byObject.end() ? nullptr : it->second;
    }

    // ---- shapes (PhysicsShapes.cpp)
    // False when the collider has nothing to collide with yet (a mesh without triangles).
    bool BuildShape(ColliderEntry& e, const Collider& c, const Vec3& scale, bool onBody);

    // ---- objects, bodies and their sync (PhysicsBodies.cpp)
    void Refresh(GameObject& o);
    void RefreshBelow(GameObject& o);
    void Build(PhysObject& po);
    void BuildBody(PhysObject& po, const btTransform& at);
    void Teardown(PhysObject& po);
    void WakeTouching(const PhysObject& po);
    void Forget(Component& c);
    void ColliderChanged(Collider& c);
    void MarkChanged(PhysObject& po);
    // Builds the objects marked changed again; returns them.
    std::vector<GameObject*> RebuildChanged();
    const std::vector<PhysObject*>& Bodies();
    std::vector<Watch>& Watches();
    void PlaceStandalone(PhysObject& po, const btTransform& at);
    bool BodyNeedsRebuild(const PhysObject& po) const;
    void PushState(bool beforeStep);
    void PushBody(PhysObject& po);
    void PullState();
    void EnsureSynced();
    void SyncCollider(Collider& c);

    // ---- contacts and their dispatch (PhysicsContacts.cpp)
    void ScanContacts(std::vector<Event>& events);
    void Dispatch(std::vector<Event>& events);

    // ---- queries (PhysicsQueries.cpp)
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t mask, bool triggers,
                 RaycastHit* hit, const GameObject* ignore);
    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, std::uint32_t mask, bool triggers);
    bool SweepCapsule(const Collider& self, const Vec3& center, const ShapeRules::Capsule& capsule, const Vec3& delta,
                      SweepHit& hit);
    Vec3 CapsulePenetration(const Collider& self, const Vec3& center, const ShapeRules::Capsule& capsule);
};

}  // namespace engine
