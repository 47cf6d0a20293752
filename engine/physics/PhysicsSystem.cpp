#include "engine/physics/PhysicsSystem.h"

#include "engine/core/GameObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace engine {

namespace {

btVector3 Bt(const Vec3& v) { return {v.x, v.y, v.z}; }
btQuaternion Bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Vec3 Gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat Gl(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// A pair that has no contact yet starts touching at this separation; once touching it
// stays so while Bullet keeps any contact point, so resting contacts do not flicker.
constexpr float kEnterSeparation = 0.005f;
// Rays need an end; this is far beyond any house.
constexpr float kLongestRay = 1.0e5f;

using ShapeKey = std::array<float, 18>;

ShapeKey KeyOf(const Collider& c, const Vec3& scale) {
    ColliderShape s = c.Shape();
    return {static_cast<float>(s.kind),
            s.size.x,
            s.size.y,
            s.size.z,
            s.radius,
            s.height,
            static_cast<float>(s.direction),
            s.convex ? 1.0f : 0.0f,
            s.vertices ? static_cast<float>(s.vertices->size()) : 0.0f,
            s.triangles ? static_cast<float>(s.triangles->size()) : 0.0f,
            scale.x,
            scale.y,
            scale.z,
            c.center.x,
            c.center.y,
            c.center.z,
            c.isTrigger ? 1.0f : 0.0f,
            0};
}

}  // namespace

struct PhysicsSystem::Impl {
    struct PhysObject;

    // One collider's shape, standalone (its own collision object) or a child of its
    // body's compound shape.
    struct Entry {
        Collider* collider = nullptr;
        PhysObject* owner = nullptr;
        int childIndex = -1;
        std::vector<btScalar> meshVertices;  // the mesh arrays outlive the shape below
        std::vector<int> meshIndices;
        std::unique_ptr<btTriangleIndexVertexArray> meshArray;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionObject> object;
        Vec3 offset{0, 0, 0};
        ShapeKey key{};
    };

    // Everything physical about one scene object.
    struct PhysObject {
        GameObject* object = nullptr;
        Rigidbody* rb = nullptr;  // on this object, active
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btEmptyShape> empty;  // a body with no solid collider
        std::unique_ptr<btRigidBody> body;
        std::vector<Entry> entries;  // reserved before filling, so children may point in
        std::vector<Entry*> children;  // the compound's children by index
        bool isStatic = true;          // nothing here or above moves it but its transform
        bool collides = true;          // false while its body's collision detection is off
        Vec3 lastPosition{0, 0, 0};
        Quat lastRotation{1, 0, 0, 0};
        // The transform's version when it was last read, and the world scale read then.
        std::uint64_t transformVersion = ~std::uint64_t{0};
        Vec3 scale{1, 1, 1};
        // Body settings last given to Bullet.
        bool kinematic = false, gravity = true, freeze = false, detect = true;
        float mass = 1, drag = 0, angularDrag = 0;
        Vec3 lastVelocity{0, 0, 0}, lastAngularVelocity{0, 0, 0};
        Vec3 stepStartVelocity{0, 0, 0};  // for the relative velocity of collisions
    };

    struct Pair {
        std::pair<std::uint64_t, std::uint64_t> key;
        Ref<Collider> a, b;
        bool trigger = false;
    };

    struct Event {
        enum class Kind { TriggerEnter, TriggerExit, CollisionEnter };
        Event(Kind k, Ref<Collider> first, Ref<Collider> second) : kind(k), a(std::move(first)), b(std::move(second)) {}
        Kind kind;
        Ref<Collider> a, b;
        Vec3 velocityA{0, 0, 0}, velocityB{0, 0, 0};
        std::vector<ContactPoint> contactsOnA;  // normals pointing towards a
    };

    // Pairs of two static objects never meet; an object never meets itself.
    struct BroadphaseFilter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            auto* a = static_cast<PhysObject*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
            auto* b = static_cast<PhysObject*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
            if (!a || !b || a == b) return false;
            if (!a->collides || !b->collides) return false;
            return !(a->isStatic && b->isStatic);
        }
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
    std::vector<Pair> pairs;  // touching now, sorted by key
    std::vector<Pair> next;
    std::uint64_t syncedFrame = ~0ull;

    explicit Impl(World& w) : world(w) {
        dynamics.setGravity(btVector3(0, -9.81f, 0));
        dynamics.getPairCache()->setOverlapFilterCallback(&filter);
        // Static colliders' bounds are updated here whenever their transforms move, so the
        // step need not redo all of them every time.
        dynamics.setForceUpdateAllAabbs(false);
    }

    ~Impl() {
        for (auto& po : objects) Teardown(*po);
    }

    // ---------------------------------------------------------------- building

    static btTransform ObjectTransform(const GameObject& o) {
        return btTransform(Bt(o.GetTransform().Rotation()), Bt(o.GetTransform().Position()));
    }

    static bool Usable(const Component* c) { return c && c->IsAlive() && c->IsActiveAndEnabled(); }

    bool BuildShape(Entry& e, const Collider& c, const Vec3& scale, bool onBody) {
        ColliderShape s = c.Shape();
        Vec3 a = glm::abs(scale);
        e.offset = c.center * scale;
        e.key = KeyOf(c, scale);
        switch (s.kind) {
        case ColliderShape::Kind::Box: {
            Vec3 half = glm::max(glm::abs(s.size) * a * 0.5f, Vec3(1e-4f));
            auto box = std::make_unique<btBoxShape>(Bt(half));
            // Bullet rounds boxes by their margin; keep thin boxes thin.
            box->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
            e.shape = std::move(box);
            return true;
        }
        case ColliderShape::Kind::Sphere:
            e.shape = std::make_unique<btSphereShape>(std::max(1e-4f, std::abs(s.radius) * std::max({a.x, a.y, a.z})));
            return true;
        case ColliderShape::Kind::Capsule: {
            int axis = std::clamp(s.direction, 0, 2);
            float across = axis == 0 ? std::max(a.y, a.z) : axis == 1 ? std::max(a.x, a.z) : std::max(a.x, a.y);
            float r = std::max(1e-4f, std::abs(s.radius) * across);
            float cylinder = std::max(0.0f, std::abs(s.height) * a[axis] - 2 * r);
            if (axis == 0) e.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (axis == 1) e.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            else e.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            return true;
        }
        case ColliderShape::Kind::Mesh: {
            const auto& verts = *s.vertices;
            const auto& tris = *s.triangles;
            for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
                bool ok = true;
                for (int k = 0; k < 3; ++k)
                    ok = ok && tris[i + k] >= 0 && static_cast<std::size_t>(tris[i + k]) < verts.size();
                if (ok) e.meshIndices.insert(e.meshIndices.end(), {tris[i], tris[i + 1], tris[i + 2]});
            }
            if (e.meshIndices.size() != tris.size())
                Log::Warning("MeshCollider on '{}': triangles with indices outside the vertex list are left out",
                             c.GetGameObject().Name());
            if (e.meshIndices.empty()) return false;  // collides with nothing until it gets triangles
            if (onBody || s.convex) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (int i : e.meshIndices) hull->addPoint(Bt(verts[i] * scale), false);
                hull->recalcLocalAabb();
                e.shape = std::move(hull);
                return true;
            }
            for (const Vec3& v : verts) {
                Vec3 p = v * scale;
                e.meshVertices.insert(e.meshVertices.end(), {p.x, p.y, p.z});
            }
            e.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(e.meshIndices.size() / 3), e.meshIndices.data(), 3 * static_cast<int>(sizeof(int)),
                static_cast<int>(verts.size()), e.meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
            e.shape = std::make_unique<btBvhTriangleMeshShape>(e.meshArray.get(), true);
            return true;
        }
        }
        return false;
    }

    PhysObject* Find(const GameObject& o) const {
        auto it = byObject.find(&o);
        return it == byObject.end() ? nullptr : it->second;
    }

    void Teardown(PhysObject& po) {
        if (po.body) dynamics.removeRigidBody(po.body.get());
        for (auto& e : po.entries)
            if (e.object) dynamics.removeCollisionObject(e.object.get());
        po.body.reset();
        po.compound.reset();
        po.empty.reset();
        po.entries.clear();
        po.children.clear();
        po.rb = nullptr;
    }

    void Build(PhysObject& po) {
        GameObject& o = *po.object;
        if (!o.IsAlive() || !o.ActiveInHierarchy()) return;
        std::vector<Collider*> colliders;
        for (Collider* c : o.GetComponents<Collider>())
            if (Usable(c)) colliders.push_back(c);
        Rigidbody* rb = o.GetComponent<Rigidbody>();
        if (!Usable(rb)) rb = nullptr;
        if (colliders.empty() && !rb) return;

        const Vec3 scale = o.GetTransform().LossyScale();
        const btTransform at = ObjectTransform(o);
        po.lastPosition = o.GetTransform().Position();
        po.lastRotation = o.GetTransform().Rotation();
        po.rb = rb;
        Rigidbody* above = nullptr;
        for (Transform* t = o.GetTransform().Parent(); t && !above; t = t->Parent()) {
            Rigidbody* r = t->GetGameObject().GetComponent<Rigidbody>();
            if (Usable(r)) above = r;
        }
        bool controller = false;
        for (Collider* c : colliders) controller = controller || dynamic_cast<CharacterController*>(c);
        po.isStatic = !rb && !above && !controller;
        po.collides = !(rb && !rb->detectCollisions) && !(above && !above->detectCollisions);

        if (rb) {
            po.kinematic = rb->isKinematic;
            po.gravity = rb->useGravity;
            po.freeze = rb->freezeRotation;
            po.detect = rb->detectCollisions;
            po.mass = rb->mass;
            po.drag = rb->drag;
            po.angularDrag = rb->angularDrag;
            po.compound = std::make_unique<btCompoundShape>();
        }
        po.entries.reserve(colliders.size());
        for (Collider* c : colliders) {
            Entry* e = &po.entries.emplace_back();
            e->collider = c;
            e->owner = &po;
            bool child = rb && !c->isTrigger;
            if (!BuildShape(*e, *c, scale, child)) {
                continue;  // kept without a shape, so that a change of its fields is noticed
            }
            if (child) {
                btTransform local(btQuaternion::getIdentity(), Bt(e->offset));
                e->childIndex = po.compound->getNumChildShapes();
                po.compound->addChildShape(local, e->shape.get());
                po.children.push_back(e);
            } else {
                e->object = std::make_unique<btCollisionObject>();
                e->object->setCollisionShape(e->shape.get());
                e->object->setWorldTransform(at * btTransform(btQuaternion::getIdentity(), Bt(e->offset)));
                int flags = po.isStatic ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
                if (c->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
                e->object->setCollisionFlags(flags);
                // Static ones rest (the step skips their bounds); moving ones never do.
                e->object->setActivationState(po.isStatic ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
                e->object->setUserPointer(&po);
                e->object->setUserIndex(static_cast<int>(po.entries.size() - 1));
                dynamics.addCollisionObject(e->object.get(),
                                            po.isStatic ? btBroadphaseProxy::StaticFilter : btBroadphaseProxy::DefaultFilter,
                                            btBroadphaseProxy::AllFilter);
            }
        }
        if (rb) BuildBody(po, at);
    }

    void BuildBody(PhysObject& po, const btTransform& at) {
        Rigidbody& rb = *po.rb;
        const bool dynamic = !rb.isKinematic;
        const float mass = dynamic ? std::max(rb.mass, 1e-4f) : 0.0f;
        // One collider at the body's origin is used as it is: Bullet's compound shapes cost a
        // good deal more per contact.
        btCollisionShape* shape = po.compound.get();
        if (po.children.size() == 1 && po.children[0]->offset == Vec3(0)) shape = po.children[0]->shape.get();
        if (po.children.empty()) {
            po.empty = std::make_unique<btEmptyShape>();
            shape = po.empty.get();
        }
        btVector3 inertia(0, 0, 0);
        if (dynamic) {
            if (!po.children.empty()) shape->calculateLocalInertia(mass, inertia);
            else inertia = btVector3(mass, mass, mass) * 0.1f;  // a body without colliders still falls
        }
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        po.body = std::make_unique<btRigidBody>(info);
        po.body->setUserPointer(&po);
        po.body->setUserIndex(-1);
        po.body->setWorldTransform(at);
        po.body->setInterpolationWorldTransform(at);
        if (po.children.empty())
            po.body->setCollisionFlags(po.body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (!dynamic) {
            po.body->setCollisionFlags(po.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            po.body->setActivationState(DISABLE_DEACTIVATION);
        }
        if (rb.freezeRotation) po.body->setAngularFactor(0);
        // Unity-style drag (v' = v·e^(-drag·t)) as Bullet's per-second damping fraction.
        po.body->setDamping(1 - std::exp(-std::max(0.0f, rb.drag)), 1 - std::exp(-std::max(0.0f, rb.angularDrag)));
        if (!rb.useGravity) po.body->setFlags(po.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        dynamics.addRigidBody(po.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        if (!rb.useGravity) po.body->setGravity(btVector3(0, 0, 0));
        if (dynamic) {
            po.body->setLinearVelocity(Bt(rb.velocity));
            po.body->setAngularVelocity(rb.freezeRotation ? btVector3(0, 0, 0) : Bt(rb.angularVelocity));
        }
        po.lastVelocity = rb.velocity;
        po.lastAngularVelocity = rb.angularVelocity;
    }

    void Refresh(GameObject& o) {
        PhysObject* po = Find(o);
        if (!po) {
            auto fresh = std::make_unique<PhysObject>();
            fresh->object = &o;
            po = fresh.get();
            objects.push_back(std::move(fresh));
            byObject[&o] = po;
        }
        Teardown(*po);
        Build(*po);
        if (po->entries.empty() && !po->body) {
            byObject.erase(&o);
            std::erase_if(objects, [po](const auto& p) { return p.get() == po; });
        }
        // Colliders below follow this object's body, or stop following it.
        for (Transform* child : o.GetTransform().Children()) RefreshBelow(child->GetGameObject());
    }

    void RefreshBelow(GameObject& o) {
        if (Find(o)) {
            Refresh(o);
            return;
        }
        for (Transform* child : o.GetTransform().Children()) RefreshBelow(child->GetGameObject());
    }

    void Forget(Component& c) {
        if (auto* collider = dynamic_cast<Collider*>(&c)) {
            const std::uint64_t s = collider->Serial();
            std::erase_if(pairs, [s](const Pair& p) { return p.key.first == s || p.key.second == s; });
        }
        if (!dynamic_cast<Collider*>(&c) && !dynamic_cast<Rigidbody*>(&c)) return;
        if (PhysObject* po = Find(c.GetGameObject())) {
            bool holds = po->rb == &c;
            for (auto& e : po->entries) holds = holds || e.collider == &c;
            if (holds) Refresh(c.GetGameObject());
        }
    }

    // ---------------------------------------------------------------- transforms in and out

    void PlaceStandalone(PhysObject& po, const btTransform& at) {
        for (auto& e : po.entries)
            if (e.object) {
                e.object->setWorldTransform(at * btTransform(btQuaternion::getIdentity(), Bt(e.offset)));
                dynamics.updateSingleAabb(e.object.get());
            }
    }

    bool NeedsRebuild(const PhysObject& po) const {
        const Vec3& scale = po.scale;
        for (const auto& e : po.entries) {
            // Bitwise: a sign flip of a zero rebuilds once, which does no harm.
            const ShapeKey now = KeyOf(*e.collider, scale);
            if (std::memcmp(now.data(), e.key.data(), sizeof(ShapeKey)) != 0) return true;
        }
        if (po.rb) {
            const Rigidbody& rb = *po.rb;
            if (rb.isKinematic != po.kinematic || rb.detectCollisions != po.detect || rb.freezeRotation != po.freeze ||
                rb.mass != po.mass)
                return true;
        }
        return false;
    }

    // Brings Bullet up to date with the scene: rebuilt shapes, moved transforms and, before
    // a step, the bodies' velocities, forces and switches.
    void PushState(bool beforeStep) {
        std::vector<GameObject*> rebuild;
        for (auto& p : objects) {
            PhysObject& po = *p;
            GameObject& o = *po.object;
            if (!o.IsAlive()) continue;
            // Most of a house never moves: its transform is read again only once it changed.
            const std::uint64_t version = o.GetTransform().Version();
            const bool transformChanged = version != po.transformVersion;
            if (transformChanged) po.scale = o.GetTransform().LossyScale();
            if (NeedsRebuild(po)) {
                rebuild.push_back(&o);
                continue;
            }
            bool moved = false;
            Vec3 pos = po.lastPosition;
            Quat rot = po.lastRotation;
            if (transformChanged) {
                pos = o.GetTransform().Position();
                rot = o.GetTransform().Rotation();
                moved = pos != po.lastPosition || rot != po.lastRotation;
                po.transformVersion = version;
            }
            if (moved) {
                const btTransform at(Bt(rot), Bt(pos));
                if (po.body) {
                    po.body->setWorldTransform(at);
                    if (!po.kinematic) po.body->setInterpolationWorldTransform(at);
                    po.body->activate(true);
                    dynamics.updateSingleAabb(po.body.get());
                }
                PlaceStandalone(po, at);
                po.lastPosition = pos;
                po.lastRotation = rot;
            }
            if (beforeStep && po.body && !po.kinematic) PushBody(po);
        }
        for (GameObject* o : rebuild) Refresh(*o);
        if (beforeStep)
            for (GameObject* o : rebuild)
                if (PhysObject* po = Find(*o); po && po->body && !po->kinematic) PushBody(*po);
    }

    void PushBody(PhysObject& po) {
        Rigidbody& rb = *po.rb;
        btRigidBody& body = *po.body;
        if (rb.velocity != po.lastVelocity) {
            body.setLinearVelocity(Bt(rb.velocity));
            body.activate(true);
        }
        if (rb.angularVelocity != po.lastAngularVelocity && !po.freeze) {
            body.setAngularVelocity(Bt(rb.angularVelocity));
            body.activate(true);
        }
        if (rb.useGravity != po.gravity) {
            po.gravity = rb.useGravity;
            if (rb.useGravity) {
                body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
                body.setGravity(dynamics.getGravity());
            } else {
                body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
                body.setGravity(btVector3(0, 0, 0));
            }
            body.activate(true);
        }
        if (rb.drag != po.drag || rb.angularDrag != po.angularDrag) {
            po.drag = rb.drag;
            po.angularDrag = rb.angularDrag;
            body.setDamping(1 - std::exp(-std::max(0.0f, rb.drag)), 1 - std::exp(-std::max(0.0f, rb.angularDrag)));
        }
        if (rb.pendingForce_ != Vec3(0)) {
            body.applyCentralForce(Bt(rb.pendingForce_));
            body.activate(true);
            rb.pendingForce_ = Vec3(0);
        }
        po.stepStartVelocity = Gl(body.getLinearVelocity());
    }

    // Writes the simulated bodies' motion back into their transforms and fields.
    void PullState() {
        for (auto& p : objects) {
            PhysObject& po = *p;
            if (!po.body || po.kinematic || !po.object->IsAlive()) continue;
            Rigidbody& rb = *po.rb;
            if (po.body->isActive()) {
                const btTransform& at = po.body->getWorldTransform();
                Transform& t = po.object->GetTransform();
                t.SetPositionAndRotation(Gl(at.getOrigin()), Gl(at.getRotation()));
                // What the transform reads back, so rounding never looks like a teleport.
                po.lastPosition = t.Position();
                po.lastRotation = t.Rotation();
                po.transformVersion = t.Version();
                PlaceStandalone(po, at);
            }
            rb.velocity = Gl(po.body->getLinearVelocity());
            rb.angularVelocity = Gl(po.body->getAngularVelocity());
            po.lastVelocity = rb.velocity;
            po.lastAngularVelocity = rb.angularVelocity;
        }
    }

    void EnsureSynced() {
        const std::uint64_t frame = world.GetTime().frameCount;
        if (frame == syncedFrame) return;
        PushState(false);
        syncedFrame = frame;
    }

    // ---------------------------------------------------------------- contacts

    static PhysObject* OwnerOf(const btCollisionObject* o) { return static_cast<PhysObject*>(o->getUserPointer()); }

    static Collider* ColliderOf(const btCollisionObject* o, int childIndex) {
        PhysObject* po = OwnerOf(o);
        if (!po) return nullptr;
        int index = o->getUserIndex();
        if (index >= 0) return index < static_cast<int>(po->entries.size()) ? po->entries[index].collider : nullptr;
        if (po->children.empty()) return nullptr;
        if (childIndex < 0 || childIndex >= static_cast<int>(po->children.size())) childIndex = 0;
        return po->children[childIndex]->collider;
    }

    static bool IsSimulated(const PhysObject* po) { return po && po->body && !po->kinematic; }

    // A simulated body's velocity as it went into the step (after the step the contact
    // has already stopped it).
    static Vec3 VelocityOf(const PhysObject* po) { return IsSimulated(po) ? po->stepStartVelocity : Vec3(0); }

    static bool StillThere(Collider* c) {
        if (!Usable(c)) return false;
        Rigidbody* rb = c->AttachedRigidbody();
        return !rb || rb->detectCollisions;
    }

    using PairKey = std::pair<std::uint64_t, std::uint64_t>;

    struct Touch {
        PairKey key;
        Collider* a;
        Collider* b;
        PhysObject* pa;
        PhysObject* pb;
        float minSeparation;
        const btPersistentManifold* manifold;
        bool swapped;  // a is the manifold's body 1
    };

    std::vector<Touch> touches;

    void AddTouch(std::vector<Touch>& touches, const btPersistentManifold* m, Collider* c0, Collider* c1,
                  float separation) {
        if (!c0 || !c1 || c0 == c1) return;
        const bool swap = c0->Serial() > c1->Serial();
        Collider* a = swap ? c1 : c0;
        Collider* b = swap ? c0 : c1;
        touches.push_back(Touch{{a->Serial(), b->Serial()}, a, b, OwnerOf(swap ? m->getBody1() : m->getBody0()),
                                OwnerOf(swap ? m->getBody0() : m->getBody1()), separation, m, swap});
    }

    static std::vector<ContactPoint> ContactsOnA(const Touch& t) {
        std::vector<ContactPoint> out;
        const int n = t.manifold->getNumContacts();
        for (int j = 0; j < n && out.size() < 4; ++j) {
            const btManifoldPoint& cp = t.manifold->getContactPoint(j);
            // Bullet's normal points from body 1 towards body 0.
            Vec3 normal = Gl(cp.m_normalWorldOnB);
            if (t.swapped) normal = -normal;
            out.push_back({Gl(cp.getPositionWorldOnB()), normal, cp.getDistance()});
        }
        return out;
    }

    void ScanContacts(std::vector<Event>& events) {
        touches.clear();
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int n = m->getNumContacts();
            if (n == 0) continue;
            const bool compound0 = m->getBody0()->getCollisionShape()->isCompound();
            const bool compound1 = m->getBody1()->getCollisionShape()->isCompound();
            if (!compound0 && !compound1) {
                float minSeparation = 1e30f;
                for (int j = 0; j < n; ++j) minSeparation = std::min(minSeparation, m->getContactPoint(j).getDistance());
                AddTouch(touches, m, ColliderOf(m->getBody0(), -1), ColliderOf(m->getBody1(), -1), minSeparation);
                continue;
            }
            // A body of several colliders: each point names the collider it touches.
            for (int j = 0; j < n; ++j) {
                const btManifoldPoint& cp = m->getContactPoint(j);
                AddTouch(touches, m, ColliderOf(m->getBody0(), cp.m_index0), ColliderOf(m->getBody1(), cp.m_index1),
                         cp.getDistance());
            }
        }
        // One touch per pair of colliders, in a fixed order.
        std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) {
            return x.key != y.key ? x.key < y.key : x.minSeparation < y.minSeparation;
        });
        touches.erase(std::unique(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                      touches.end());

        next.clear();
        auto old = pairs.begin();
        for (const Touch& t : touches) {
            while (old != pairs.end() && old->key < t.key) {
                LeavePair(*old, events);
                ++old;
            }
            const bool was = old != pairs.end() && old->key == t.key;
            if (was) ++old;
            if (!was && t.minSeparation > kEnterSeparation) continue;
            const bool trigger = t.a->isTrigger || t.b->isTrigger;
            // Solid contacts count only where something is simulated; kinematic and static
            // colliders pass through each other silently.
            if (!trigger && !IsSimulated(t.pa) && !IsSimulated(t.pb)) {
                if (was) LeavePair(*(old - 1), events);
                continue;
            }
            if (was) {
                next.push_back(std::move(*(old - 1)));
                continue;
            }
            next.push_back(Pair{t.key, Ref<Collider>(t.a), Ref<Collider>(t.b), trigger});
            Event e(trigger ? Event::Kind::TriggerEnter : Event::Kind::CollisionEnter, Ref<Collider>(t.a),
                    Ref<Collider>(t.b));
            if (!trigger) {
                e.velocityA = VelocityOf(t.pa);
                e.velocityB = VelocityOf(t.pb);
                e.contactsOnA = ContactsOnA(t);
            }
            events.push_back(std::move(e));
        }
        for (; old != pairs.end(); ++old) LeavePair(*old, events);
        pairs.swap(next);
    }

    // A pair whose contact ended: triggers say so, unless a side was switched off or
    // destroyed, which leaves without a word.
    static void LeavePair(const Pair& p, std::vector<Event>& events) {
        if (!p.trigger) return;
        if (!StillThere(p.a.Get()) || !StillThere(p.b.Get())) return;
        events.push_back(Event(Event::Kind::TriggerExit, p.a, p.b));
    }

    // Calls the hook on the enabled components of the collider's object, and of its
    // body's object when that is another one. Hooks may destroy or deactivate anything
    // (even load a scene at once), so everything is reached through Refs and re-checked.
    template <class F>
    static void Deliver(const Ref<Collider>& self, const Ref<Collider>& other, F&& call) {
        Ref<GameObject> targets[2] = {&self->GetGameObject(), nullptr};
        if (Rigidbody* rb = self->AttachedRigidbody(); rb && &rb->GetGameObject() != targets[0].Get())
            targets[1] = &rb->GetGameObject();
        for (const Ref<GameObject>& target : targets) {
            if (!target) continue;
            std::vector<Ref<Component>> receivers;
            for (const auto& c : target->Components()) receivers.emplace_back(c.get());
            for (auto& ref : receivers) {
                GameObject* o = target.Get();
                Collider* otherNow = other.Get();
                if (!self || !otherNow || !o || !o->ActiveInHierarchy()) return;
                Component* c = ref.Get();
                if (c && c->Enabled()) call(*c, *otherNow);
            }
        }
    }

    static Collision MakeCollision(Collider& other, const Vec3& relativeVelocity, std::vector<ContactPoint> contacts) {
        Collision c;
        c.collider = &other;
        c.rigidbody = other.AttachedRigidbody();
        c.gameObject = &other.GetGameObject();
        c.transform = &other.GetTransform();
        c.relativeVelocity = relativeVelocity;
        c.contacts = std::move(contacts);
        return c;
    }

    void Dispatch(std::vector<Event>& events) {
        for (Event& e : events) {
            for (int side = 0; side < 2; ++side) {
                const Ref<Collider>& self = side == 0 ? e.a : e.b;
                const Ref<Collider>& other = side == 0 ? e.b : e.a;
                if (!self || !other || !self->GetGameObject().ActiveInHierarchy() ||
                    !other->GetGameObject().ActiveInHierarchy())
                    break;
                switch (e.kind) {
                case Event::Kind::TriggerEnter:
                    Deliver(self, other, [](Component& c, Collider& o) { c.OnTriggerEnter(o); });
                    break;
                case Event::Kind::TriggerExit:
                    Deliver(self, other, [](Component& c, Collider& o) { c.OnTriggerExit(o); });
                    break;
                case Event::Kind::CollisionEnter: {
                    std::vector<ContactPoint> contacts = e.contactsOnA;
                    if (side == 1)
                        for (auto& cp : contacts) cp.normal = -cp.normal;
                    Collision collision = MakeCollision(*other, side == 0 ? e.velocityA - e.velocityB
                                                                          : e.velocityB - e.velocityA,
                                                        std::move(contacts));
                    Deliver(self, other, [&collision](Component& c, Collider& o) {
                        // The record names the other side as it was when the event was made.
                        if (collision.collider == &o) c.OnCollisionEnter(collision);
                    });
                    break;
                }
                }
            }
        }
    }

    void Step(float dt) {
        PushState(true);
        dynamics.stepSimulation(dt, 0);
        PullState();
        syncedFrame = world.GetTime().frameCount;
        std::vector<Event> events;
        ScanContacts(events);
        Dispatch(events);
    }

    // ---------------------------------------------------------------- queries

    static bool Passes(const btCollisionObject* o, std::uint32_t mask, bool triggers) {
        PhysObject* po = OwnerOf(o);
        if (!po || !po->collides || !po->object->IsAlive()) return false;
        int layer = po->object->Layer();
        if (layer < 0 || layer > 31) layer = 0;
        if (!(mask & (1u << layer))) return false;
        if (!triggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
        return true;
    }

    struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
        RayCallback(const btVector3& from, const btVector3& to, std::uint32_t m, bool t, const PhysObject* i)
            : ClosestRayResultCallback(from, to), mask(m), triggers(t), ignore(i) {}
        std::uint32_t mask;
        bool triggers;
        const PhysObject* ignore;
        int child = -1;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            return (!ignore || OwnerOf(o) != ignore) && Passes(o, mask, triggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        }
    };

    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t mask, bool triggers,
                 RaycastHit* hit, const GameObject* ignore) {
        const Vec3 dir = Math::Normalized(direction);
        if (dir == Vec3(0) || !(maxDistance > 0)) return false;
        EnsureSynced();
        const float length = std::min(maxDistance, kLongestRay);
        const btVector3 from = Bt(origin), to = Bt(origin + dir * length);
        RayCallback cb(from, to, mask, triggers, ignore ? Find(*ignore) : nullptr);
        dynamics.rayTest(from, to, cb);
        if (!cb.hasHit()) return false;
        if (hit) {
            Collider* c = ColliderOf(cb.m_collisionObject, OwnerOf(cb.m_collisionObject)->body.get() == cb.m_collisionObject
                                                               ? cb.child
                                                               : -1);
            *hit = RaycastHit{};
            hit->collider = c;
            hit->rigidbody = c ? c->AttachedRigidbody() : nullptr;
            hit->gameObject = c ? &c->GetGameObject() : nullptr;
            hit->transform = c ? &c->GetTransform() : nullptr;
            hit->point = Gl(cb.m_hitPointWorld);
            hit->normal = Math::Normalized(Gl(cb.m_hitNormalWorld));
            hit->distance = cb.m_closestHitFraction * length;
        }
        return true;
    }

    struct OverlapCallback : btCollisionWorld::ContactResultCallback {
        OverlapCallback(const btCollisionObject* q, std::uint32_t m, bool t) : query(q), mask(m), triggers(t) {}
        const btCollisionObject* query;
        std::uint32_t mask;
        bool triggers;
        std::vector<Collider*> found;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            return o != query && Passes(o, mask, triggers);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            if (cp.getDistance() > 1e-4f) return 0;
            const bool first = w0->getCollisionObject() == query;
            const btCollisionObject* other = first ? w1->getCollisionObject() : w0->getCollisionObject();
            Collider* c = ColliderOf(other, first ? index1 : index0);
            if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
            return 0;
        }
    };

    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, std::uint32_t mask, bool triggers) {
        if (!(radius >= 0)) return {};
        EnsureSynced();
        btSphereShape shape(std::max(radius, 1e-4f));
        btCollisionObject query;
        query.setCollisionShape(&shape);
        query.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
        OverlapCallback cb(&query, mask, triggers);
        dynamics.contactTest(&query, cb);
        return cb.found;
    }

    static std::unique_ptr<btCapsuleShape> Capsule(float radius, float height) {
        return std::make_unique<btCapsuleShape>(radius, std::max(0.0f, height - 2 * radius));
    }

    struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
        SweepCallback(const btVector3& from, const btVector3& to, const PhysObject* s)
            : ClosestConvexResultCallback(from, to), self(s) {}
        const PhysObject* self;
        int child = -1;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            PhysObject* po = OwnerOf(o);
            return po && po != self && po->collides &&
                   !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
        }
    };

    bool SweepCapsule(const Collider& self, const Vec3& center, float radius, float height, const Vec3& delta,
                      SweepHit& hit) {
        const float length = glm::length(delta);
        if (length < 1e-7f) return false;
        EnsureSynced();
        auto shape = Capsule(radius, height);
        const btTransform from(btQuaternion::getIdentity(), Bt(center));
        const btTransform to(btQuaternion::getIdentity(), Bt(center + delta));
        SweepCallback cb(from.getOrigin(), to.getOrigin(), Find(self.GetGameObject()));
        dynamics.convexSweepTest(shape.get(), from, to, cb, 0);
        if (!cb.hasHit()) return false;
        hit.distance = cb.m_closestHitFraction * length;
        hit.point = Gl(cb.m_hitPointWorld);
        hit.normal = Math::Normalized(Gl(cb.m_hitNormalWorld));
        const bool isBody = OwnerOf(cb.m_hitCollisionObject)->body.get() == cb.m_hitCollisionObject;
        hit.collider = ColliderOf(cb.m_hitCollisionObject, isBody ? cb.child : -1);
        return true;
    }

    struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
        PenetrationCallback(const btCollisionObject* q, const PhysObject* s, const Vec3& c) : query(q), self(s), center(c) {}
        const btCollisionObject* query;
        const PhysObject* self;
        Vec3 center;
        Vec3 push{0, 0, 0};
        float deepest = 0;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            PhysObject* po = OwnerOf(o);
            return o != query && po && po != self && po->collides && !IsSimulated(po) &&
                   !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            const float d = cp.getDistance();
            if (d >= -1e-4f || -d <= deepest) return 0;
            Vec3 n = Math::Normalized(Gl(cp.m_normalWorldOnB));
            if (w0->getCollisionObject() != query) n = -n;
            // Point the push from the surface towards the capsule, whatever the pair order.
            Vec3 onOther = Gl(w0->getCollisionObject() == query ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA());
            if (glm::dot(n, center - onOther) < 0) n = -n;
            deepest = -d;
            push = n * -d;
            return 0;
        }
    };

    Vec3 CapsulePenetration(const Collider& self, const Vec3& center, float radius, float height) {
        EnsureSynced();
        auto shape = Capsule(radius, height);
        btCollisionObject query;
        query.setCollisionShape(shape.get());
        query.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
        PenetrationCallback cb(&query, Find(self.GetGameObject()), center);
        dynamics.contactTest(&query, cb);
        return cb.push;
    }

    void SyncCollider(Collider& c) {
        PhysObject* po = Find(c.GetGameObject());
        if (!po || po->body) return;
        const Vec3 pos = po->object->GetTransform().Position();
        const Quat rot = po->object->GetTransform().Rotation();
        PlaceStandalone(*po, btTransform(Bt(rot), Bt(pos)));
        po->lastPosition = pos;
        po->lastRotation = rot;
    }
};

// ---------------------------------------------------------------- the system

PhysicsSystem::PhysicsSystem(World& world) : impl_(std::make_unique<Impl>(world)) {}
PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem& PhysicsSystem::Of(World& world) {
    if (auto* existing = world.GetSystem<PhysicsSystem>()) return *existing;
    return *world.AddSystem(std::make_unique<PhysicsSystem>(world));
}

void PhysicsSystem::FixedStep(float dt) {
    impl_->Step(dt);
}

void PhysicsSystem::ComponentRemoved(Component& c) {
    impl_->Forget(c);
}

Vec3 PhysicsSystem::Gravity() const { return Gl(impl_->dynamics.getGravity()); }

void PhysicsSystem::SetGravity(const Vec3& g) {
    impl_->dynamics.setGravity(Bt(g));
    for (auto& po : impl_->objects)
        if (po->body && po->gravity && !po->kinematic) {
            po->body->setGravity(Bt(g));
            po->body->activate(true);
        }
}

bool PhysicsSystem::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t layerMask,
                            bool hitTriggers, RaycastHit* hit, const GameObject* ignore) {
    return impl_->Raycast(origin, direction, maxDistance, layerMask, hitTriggers, hit, ignore);
}

std::vector<Collider*> PhysicsSystem::OverlapSphere(const Vec3& center, float radius, std::uint32_t layerMask,
                                                    bool hitTriggers) {
    return impl_->OverlapSphere(center, radius, layerMask, hitTriggers);
}

void PhysicsSystem::Refresh(GameObject& object) { impl_->Refresh(object); }

bool PhysicsSystem::SweepCapsule(const Collider& self, const Vec3& center, float radius, float height,
                                 const Vec3& delta, SweepHit& hit) {
    return impl_->SweepCapsule(self, center, radius, height, delta, hit);
}

Vec3 PhysicsSystem::CapsulePenetration(const Collider& self, const Vec3& center, float radius, float height) {
    return impl_->CapsulePenetration(self, center, radius, height);
}

void PhysicsSystem::SyncCollider(Collider& self) { impl_->SyncCollider(self); }

std::size_t PhysicsSystem::ContactPairCount() const { return impl_->pairs.size(); }

}  // namespace engine
