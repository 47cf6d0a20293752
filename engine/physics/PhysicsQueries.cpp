// Queries: rays and sphere overlaps for the game, and the capsule sweeps and push-outs the
// character controller moves by. Each first brings Bullet up to date with the scene.
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"

#include <algorithm>

namespace engine {

namespace {

using Impl = PhysicsSystem::Impl;

// Rays need an end; this is far beyond any house.
constexpr float kLongestRay = 1.0e5f;

// Filter for rays and overlaps; sweeps and push-outs use their own rules. An object without an
// owner, with collisions switched off, or whose game object is no longer alive is passed over.
bool Passes(const btCollisionObject* o, std::uint32_t mask, bool triggers) {
    Impl::PhysObject* po = Impl::OwnerOf(o);
    if (!po || !po->collides || !po->object->IsAlive()) return false;
    int layer = po->object->Layer();
    // A layer outside 0..31 counts as layer 0, because shifting by a negative amount or by 32 and
    // more is undefined. Layer 40, for instance, is tested against bit 0 of the mask.
    if (layer < 0 || layer > 31) layer = 0;
    if (!(mask & (1u << layer))) return false;
    // Triggers carry Bullet's no-contact-response flag, so that flag tells them from solid
    // colliders here and in IsSolid.
    if (!triggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
    return true;
}

bool IsSolid(const btCollisionObject* o) { return !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE); }

// The collider a query hit: a body's compound names it by the child index.
Collider* HitCollider(const btCollisionObject* o, int child) {
    // Only a hit on the owner's body carries a child index worth using; for other objects the
    // index may be a triangle of a mesh, so -1 is passed instead. The owner is not checked for
    // null: the callbacks have already turned away objects without one.
    return Impl::ColliderOf(o, Impl::OwnerOf(o)->body.get() == o ? child : -1);
}

// btCapsuleShape stands along Y and takes the length of the straight part, not the full height.
// The capsule's axis is not read, so the result is upright whatever it says.
std::unique_ptr<btCapsuleShape> UprightCapsule(const ShapeRules::Capsule& c) {
    return std::make_unique<btCapsuleShape>(c.radius, c.cylinder);
}

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, std::uint32_t m, bool t, const Impl::PhysObject* i)
        : ClosestRayResultCallback(from, to), mask(m), triggers(t), ignore(i) {}
    std::uint32_t mask;
    bool triggers;
    const Impl::PhysObject* ignore;
    int child = -1;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // The ignored object is matched by owner, so all colliders sharing that owner let the ray
        // through. A null ignore excludes nothing.
        return (!ignore || Impl::OwnerOf(o) != ignore) && Passes(o, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // Bullet reports a hit only when it is nearer than the best so far, so the index left here
        // at the end belongs to the closest hit. It has to be saved because the base class does
        // not keep it.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

// Gathers colliders from contactTest, which calls addSingleResult once for each contact point
// rather than once for each collider.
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
        // Bullet can report points where the shapes are still slightly apart. A gap of 0.01 is
        // dropped here, while touching or overlapping shapes count.
        if (cp.getDistance() > 1e-4f) return 0;
        // The query may come as either side of the pair, so the other object and its child index
        // are picked by comparing pointers.
        const bool first = w0->getCollisionObject() == query;
        const btCollisionObject* other = first ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = Impl::ColliderOf(other, first ? index1 : index0);
        // Several contact points can name the same collider; it is listed once, in the order first
        // met.
        if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
};

// Finds the first solid in the way of a moving capsule. No layer mask applies, triggers never stop
// it, and simulated bodies do, unlike in PenetrationCallback.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, const Impl::PhysObject* s)
        : ClosestConvexResultCallback(from, to), self(s) {}
    const Impl::PhysObject* self;
    int child = -1;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        Impl::PhysObject* po = Impl::OwnerOf(o);
        return po && po != self && po->collides && IsSolid(o);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
};

// Keeps the single deepest contact and the push that undoes it. Pushes are not summed, so a
// capsule stuck in two walls is freed from the deeper one, and the other needs a further call from
// the moved centre.
struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    PenetrationCallback(const btCollisionObject* q, const Impl::PhysObject* s, const Vec3& c)
        : query(q), self(s), center(c) {}
    const btCollisionObject* query;
    const Impl::PhysObject* self;
    Vec3 center;
    Vec3 push{0, 0, 0};
    float deepest = 0;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        Impl::PhysObject* po = Impl::OwnerOf(o);
        return o != query && po && po != self && po->collides && !Impl::IsSimulated(po) && IsSolid(o);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const float d = cp.getDistance();
        // Negative distance means overlap. With deepest at 0.01, a distance of -0.02 takes over,
        // and a later -0.015 is skipped. Overlaps of 1e-4 or less are left alone, so resting
        // contact gives no push.
        if (d >= -1e-4f || -d <= deepest) return 0;
        // Bullet's normal points from the second object towards the first, so it is turned round
        // when the capsule is the second.
        Vec3 n = Math::Normalized(FromBt(cp.m_normalWorldOnB));
        if (w0->getCollisionObject() != query) n = -n;
        // Point the push from the surface towards the capsule, whatever the pair order.
        const Vec3 onOther =
            FromBt(w0->getCollisionObject() == query ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA());
        if (glm::dot(n, center - onOther) < 0) n = -n;
        deepest = -d;
        push = n * -d;
        return 0;
    }
};

}  // namespace

bool Impl::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t mask, bool triggers,
                   RaycastHit* hit, const GameObject* ignore) {
    const Vec3 dir = Math::Normalized(direction);
    // Written as a negated comparison so that a NaN distance is refused along with zero and
    // negative ones.
    if (dir == Vec3(0) || !(maxDistance > 0)) return false;
    EnsureSynced();
    // An infinite distance becomes a finite ray here. Bullet returns a fraction of this shortened
    // length, so the distance below must use it too: fraction 0.25 of length 20 is 5.
    const float length = std::min(maxDistance, kLongestRay);
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    RayCallback cb(from, to, mask, triggers, ignore ? Find(*ignore) : nullptr);
    dynamics.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    // A caller that passes null gets just the yes or no.
    if (hit) {
        Collider* c = HitCollider(cb.m_collisionObject, cb.child);
        *hit = RaycastHit{};
        hit->collider = c;
        hit->rigidbody = c ? c->AttachedRigidbody() : nullptr;
        hit->gameObject = c ? &c->GetGameObject() : nullptr;
        hit->transform = c ? &c->GetTransform() : nullptr;
        hit->point = FromBt(cb.m_hitPointWorld);
        hit->normal = Math::Normalized(FromBt(cb.m_hitNormalWorld));
        hit->distance = cb.m_closestHitFraction * length;
    }
    return true;
}

std::vector<Collider*> Impl::OverlapSphere(const Vec3& center, float radius, std::uint32_t mask, bool triggers) {
    // Negative and NaN radii find nothing. Zero is accepted and raised to MinExtent below, which
    // makes it a point test.
    if (!(radius >= 0)) return {};
    EnsureSynced();
    btSphereShape shape(std::max(radius, ShapeRules::MinExtent));
    // A temporary object that is never added to the world. It holds a plain pointer to the shape,
    // which must therefore outlive the test.
    btCollisionObject query;
    query.setCollisionShape(&shape);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCallback cb(&query, mask, triggers);
    dynamics.contactTest(&query, cb);
    return cb.found;
}

bool Impl::SweepCapsule(const Collider& self, const Vec3& center, const ShapeRules::Capsule& capsule,
                        const Vec3& delta, SweepHit& hit) {
    const float length = glm::length(delta);
    // A move this short reports no hit and leaves the caller's record untouched, as does a sweep
    // that meets nothing.
    if (length < 1e-7f) return false;
    EnsureSynced();
    auto shape = UprightCapsule(capsule);
    const btTransform from(btQuaternion::getIdentity(), ToBt(center));
    const btTransform to(btQuaternion::getIdentity(), ToBt(center + delta));
    SweepCallback cb(from.getOrigin(), to.getOrigin(), Find(self.GetGameObject()));
    dynamics.convexSweepTest(shape.get(), from, to, cb, 0);
    if (!cb.hasHit()) return false;
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = Math::Normalized(FromBt(cb.m_hitNormalWorld));
    hit.collider = HitCollider(cb.m_hitCollisionObject, cb.child);
    return true;
}

Vec3 Impl::CapsulePenetration(const Collider& self, const Vec3& center, const ShapeRules::Capsule& capsule) {
    EnsureSynced();
    auto shape = UprightCapsule(capsule);
    btCollisionObject query;
    query.setCollisionShape(shape.get());
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    PenetrationCallback cb(&query, Find(self.GetGameObject()), center);
    dynamics.contactTest(&query, cb);
    // Still zero when no contact was deep enough, so callers can add it to the centre without a
    // check.
    return cb.push;
}

}  // namespace engine
