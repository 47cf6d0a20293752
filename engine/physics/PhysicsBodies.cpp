// Scene objects in Bullet: building an object's collision objects and body from its
// components, and keeping Bullet and the scene in step both ways around each step.
#include "engine/core/GameObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Scale is left out because a btTransform cannot hold it; it is built into the shapes instead.
btTransform PoseOf(const Transform& t) { return btTransform(ToBt(t.Rotation()), ToBt(t.Position())); }

// Unity-style drag (v' = v·e^(-drag·t)) as Bullet's per-second damping fraction.
float Damping(float drag) { return 1 - std::exp(-std::max(0.0f, drag)); }

}  // namespace

// Goes through the contact manifolds to find what touches this object. The object may be either
// end of a manifold, so both sides are tried.
void PhysicsSystem::Impl::WakeTouching(const PhysObject& po) {
    for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* ends[2] = {m->getBody0(), m->getBody1()};
        for (int side = 0; side < 2; ++side) {
            const btCollisionObject* other = ends[1 - side];
            // Skips contacts between the object's own parts, and neighbours that are static or
            // kinematic and so cannot fall.
            if (OwnerOf(ends[side]) != &po || OwnerOf(other) == &po || other->isStaticOrKinematicObject()) continue;
            const_cast<btCollisionObject*>(other)->activate(true);
        }
    }
}

void PhysicsSystem::Impl::Teardown(PhysObject& po) {
    // Bodies resting on what goes away (or is built again, changed) must not hang in the air.
    if (po.body || !po.entries.empty()) WakeTouching(po);
    // Bullet keeps raw pointers to its objects, so they leave the world before they are freed.
    // Their contacts go with them, which is why the waking had to come first.
    if (po.body) dynamics.removeRigidBody(po.body.get());
    for (auto& e : po.entries)
        if (e.object) dynamics.removeCollisionObject(e.object.get());
    // The body goes before the shapes it points to, and the compound before the entries that own
    // its child shapes.
    po.body.reset();
    po.compound.reset();
    po.empty.reset();
    po.entries.clear();
    po.children.clear();
    po.rb = nullptr;
    // A rebuild already queued for this object is now settled; RebuildChanged skips records whose
    // flag is clear.
    po.changed = false;
    po.asleep = false;
}

// Fills a record that Teardown has emptied. When it returns early the record stays empty, and
// Refresh then drops it.
void PhysicsSystem::Impl::Build(PhysObject& po) {
    GameObject& o = *po.object;
    if (!o.IsAlive() || !o.ActiveInHierarchy()) return;
    std::vector<Collider*> colliders;
    for (Collider* c : o.GetComponents<Collider>())
        if (Usable(c)) colliders.push_back(c);
    Rigidbody* rb = o.GetComponent<Rigidbody>();
    if (!Usable(rb)) rb = nullptr;
    if (colliders.empty() && !rb) return;

    Transform& t = o.GetTransform();
    po.transform = &t;
    po.scale = t.LossyScale();
    po.transformVersion = t.Version();
    const btTransform at = PoseOf(t);
    po.lastPosition = t.Position();
    po.lastRotation = t.Rotation();
    po.rb = rb;
    Rigidbody* above = nullptr;
    // Stops at the nearest usable body above; unusable ones are passed over.
    for (Transform* p = t.Parent(); p && !above; p = p->Parent()) {
        Rigidbody* r = p->GetGameObject().GetComponent<Rigidbody>();
        if (Usable(r)) above = r;
    }
    bool controller = false;
    for (Collider* c : colliders) controller = controller || dynamic_cast<CharacterController*>(c);
    po.bodyAbove = above;
    // Static means nothing here is expected to move it: no body of its own, none above it and no
    // character controller.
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
    // The children list and the collision objects' setup rely on entries staying where they are.
    // Without the reserve, growing the vector would move them and leave the pointers in children
    // dangling.
    po.entries.reserve(colliders.size());
    for (Collider* c : colliders) {
        ColliderEntry* e = &po.entries.emplace_back();
        e->collider = c;
        e->owner = &po;
        // Solid colliders of an object with a body become parts of that body. Triggers, and
        // colliders of objects without a body, get a collision object of their own, which
        // PlaceStandalone has to move.
        const bool child = rb && !c->IsTrigger();
        if (!BuildShape(*e, *c, po.scale, child)) continue;  // kept without a shape until it changes
        if (child) {
            btTransform local(btQuaternion::getIdentity(), ToBt(e->offset));
            // The count before adding is the index the new child gets. It can differ from the
            // entry's index: with a trigger first and a box second, the box is entry 1 but child
            // 0.
            e->childIndex = po.compound->getNumChildShapes();
            po.compound->addChildShape(local, e->shape.get());
            po.children.push_back(e);
        } else {
            e->object = std::make_unique<btCollisionObject>();
            e->object->setCollisionShape(e->shape.get());
            // The offset is applied on the object's side of the pose, so it turns with the object.
            e->object->setWorldTransform(at * btTransform(btQuaternion::getIdentity(), ToBt(e->offset)));
            int flags = po.isStatic ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
            if (c->IsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            e->object->setCollisionFlags(flags);
            // Static ones rest (the step skips their bounds); moving ones never do.
            e->object->setActivationState(po.isStatic ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
            e->object->setUserPointer(&po);
            // A standalone object carries the index of its entry; the body, which can stand for
            // several entries, gets -1 in BuildBody.
            e->object->setUserIndex(static_cast<int>(po.entries.size() - 1));
            dynamics.addCollisionObject(e->object.get(),
                                        po.isStatic ? btBroadphaseProxy::StaticFilter : btBroadphaseProxy::DefaultFilter,
                                        btBroadphaseProxy::AllFilter);
        }
    }
    if (rb) BuildBody(po, at);
}

void PhysicsSystem::Impl::BuildBody(PhysObject& po, const btTransform& at) {
    Rigidbody& rb = *po.rb;
    const bool dynamic = !rb.isKinematic;
    // Bullet takes a mass of 0 as immovable, so a simulated body is given at least 1e-4 and only a
    // kinematic one gets 0.
    const float mass = dynamic ? std::max(rb.mass, 1e-4f) : 0.0f;
    // One collider at the body's origin is used as it is: Bullet's compound shapes cost a
    // good deal more per contact.
    btCollisionShape* shape = po.compound.get();
    // A body has no offset of its own for its shape, so the shortcut works only for a collider
    // centred exactly on the origin.
    if (po.children.size() == 1 && po.children[0]->offset == Vec3(0)) shape = po.children[0]->shape.get();
    // Bullet needs some shape even for a body with no colliders.
    if (po.children.empty()) {
        po.empty = std::make_unique<btEmptyShape>();
        shape = po.empty.get();
    }
    btVector3 inertia(0, 0, 0);
    if (dynamic) {
        if (!po.children.empty()) shape->calculateLocalInertia(mass, inertia);
        else inertia = btVector3(mass, mass, mass) * 0.1f;  // a body without colliders still falls
    }
    // There is no motion state: PushState and PullState copy placements directly.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    po.body = std::make_unique<btRigidBody>(info);
    po.body->setUserPointer(&po);
    po.body->setUserIndex(-1);
    po.body->setWorldTransform(at);
    // Bullet derives a kinematic body's velocity from the difference between these two transforms.
    // Starting them equal keeps a new body from seeming to have jumped here.
    po.body->setInterpolationWorldTransform(at);
    if (po.children.empty())
        po.body->setCollisionFlags(po.body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (!dynamic) {
        po.body->setCollisionFlags(po.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        po.body->setActivationState(DISABLE_DEACTIVATION);
    }
    if (rb.freezeRotation) po.body->setAngularFactor(0);
    // Drag 1 becomes a damping of 1 - 1/e, about 0.63, the share of speed lost over one second.
    po.body->setDamping(Damping(rb.drag), Damping(rb.angularDrag));
    // The flag must be set before the body is added, because adding it otherwise gives it the
    // world's gravity.
    if (!rb.useGravity) po.body->setFlags(po.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    dynamics.addRigidBody(po.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    if (!rb.useGravity) po.body->setGravity(btVector3(0, 0, 0));
    if (dynamic) {
        // Velocities come from the component, so a body rebuilt in flight keeps moving.
        po.body->setLinearVelocity(ToBt(rb.velocity));
        po.body->setAngularVelocity(rb.freezeRotation ? btVector3(0, 0, 0) : ToBt(rb.angularVelocity));
    }
    // Recorded as already applied, so PushBody reacts only to later changes.
    po.lastVelocity = rb.velocity;
    po.lastAngularVelocity = rb.angularVelocity;
}

// Rebuilds the object's record from scratch, creating it if there is none, then does the same for
// the records below.
void PhysicsSystem::Impl::Refresh(GameObject& o) {
    PhysObject* po = Find(o);
    if (!po) {
        auto fresh = std::make_unique<PhysObject>();
        fresh->object = &o;
        fresh->transform = &o.GetTransform();
        po = fresh.get();
        objects.push_back(std::move(fresh));
        byObject[&o] = po;
    }
    Teardown(*po);
    Build(*po);
    // The cached lists hold raw pointers to records, and the lines below may free this one, so
    // they must be rebuilt before their next use.
    listsStale = true;
    sceneChanged = true;
    if (po->entries.empty() && !po->body) {
        byObject.erase(&o);
        std::erase_if(objects, [po](const auto& p) { return p.get() == po; });
    }
    // Colliders below follow this object's body, or stop following it.
    for (Transform* child : o.GetTransform().Children()) RefreshBelow(child->GetGameObject());
}

// Stops at the first object with a record on each branch, since its Refresh goes on to the
// children itself. Objects without one are passed through.
void PhysicsSystem::Impl::RefreshBelow(GameObject& o) {
    if (Find(o)) {
        Refresh(o);
        return;
    }
    for (Transform* child : o.GetTransform().Children()) RefreshBelow(child->GetGameObject());
}

void PhysicsSystem::Impl::Forget(Component& c) {
    auto* collider = dynamic_cast<Collider*>(&c);
    if (collider) {
        const std::uint64_t s = collider->Serial();
        // Pairs are matched by serial number and removed whichever side the collider is on.
        std::erase_if(pairs, [s](const TouchingPair& p) { return p.key.first == s || p.key.second == s; });
    }
    if (!collider && !dynamic_cast<Rigidbody*>(&c)) return;
    if (PhysObject* po = Find(c.GetGameObject())) {
        // A component the record no longer refers to needs no rebuild.
        bool holds = po->rb == &c;
        for (auto& e : po->entries) holds = holds || e.collider == &c;
        if (holds) Refresh(c.GetGameObject());
    }
}

void PhysicsSystem::Impl::ColliderChanged(Collider& c) {
    // A collider not built yet is built as it is when it wakes.
    if (PhysObject* po = Find(c.GetGameObject())) MarkChanged(*po);
}

// The flag keeps an object from being queued twice: three setter calls before the next sync cause
// one rebuild.
void PhysicsSystem::Impl::MarkChanged(PhysObject& po) {
    if (po.changed) return;
    po.changed = true;
    // The object is queued by reference rather than by its record, because a Refresh in between
    // may free the record.
    changedObjects.emplace_back(po.object);
}

std::vector<GameObject*> PhysicsSystem::Impl::RebuildChanged() {
    std::vector<GameObject*> rebuilt;
    if (changedObjects.empty()) return rebuilt;
    std::vector<Ref<GameObject>> changed;
    // Marks made while rebuilding go to the emptied queue, not into the list being walked.
    changed.swap(changedObjects);
    for (const Ref<GameObject>& ref : changed)
        if (GameObject* o = ref.Get())
            if (PhysObject* po = Find(*o); po && po->changed) {
                // Refreshing a parent earlier in this loop may have rebuilt this object already.
                // That cleared its flag, so it is not built again.
                Refresh(*o);
                rebuilt.push_back(o);
            }
    return rebuilt;
}

// Both lists are rebuilt together, so asking for the watches brings the bodies up to date too.
const std::vector<PhysicsSystem::Impl::PhysObject*>& PhysicsSystem::Impl::Bodies() {
    Watches();
    return bodies;
}

std::vector<PhysicsSystem::Impl::Watch>& PhysicsSystem::Impl::Watches() {
    if (listsStale) {
        watches.clear();
        bodies.clear();
        for (auto& po : objects) {
            // Each watch has its own copy of the version, so scanning for moved transforms need
            // not touch the records of those that stayed still.
            watches.push_back(Watch{po->transform, po->transformVersion, po.get()});
            if (po->body) bodies.push_back(po.get());
        }
        listsStale = false;
    }
    return watches;
}

void PhysicsSystem::Impl::PlaceStandalone(PhysObject& po, const btTransform& at) {
    for (auto& e : po.entries)
        if (e.object) {
            e.object->setWorldTransform(at * btTransform(btQuaternion::getIdentity(), ToBt(e.offset)));
            // The step skips the bounds of resting static objects, so without this a moved one
            // would still be looked for at its old place.
            dynamics.updateSingleAabb(e.object.get());
        }
}

// These fields are fixed when the body is built: mass, for one, also determines the inertia. Drag,
// gravity and velocity can be changed on a live body, and PushBody does that.
bool PhysicsSystem::Impl::BodyNeedsRebuild(const PhysObject& po) const {
    const Rigidbody& rb = *po.rb;
    return rb.isKinematic != po.kinematic || rb.detectCollisions != po.detect || rb.freezeRotation != po.freeze ||
           rb.mass != po.mass;
}

// Takes scene changes into Bullet: pending rebuilds first, then moved transforms, then body
// fields. With beforeStep false, as for queries, velocities and forces stay on the component until
// a step is due.
void PhysicsSystem::Impl::PushState(bool beforeStep) {
    RebuildChanged();
    for (Watch& w : Watches()) {
        // Most of a house never moves: its transform is read again only once it changed.
        const std::uint64_t version = w.transform->Version();
        if (version == w.version) continue;
        w.version = version;
        PhysObject& po = *w.po;
        // PullState stores the version its own write produced, so a match means the simulation
        // moved the transform and there is nothing to send back.
        if (version == po.transformVersion || !po.object->IsAlive()) continue;
        po.transformVersion = version;
        sceneChanged = true;  // even without a move here: the controller places itself between steps
        if (po.transform->LossyScale() != po.scale) {
            // Only marked here, since rebuilding at once could free a record that the list being
            // walked still points to.
            MarkChanged(po);
            continue;
        }
        const Vec3 pos = po.transform->Position();
        const Quat rot = po.transform->Rotation();
        // The version can change while the pose is already known, as after SyncCollider.
        if (pos == po.lastPosition && rot == po.lastRotation) continue;
        const btTransform at(ToBt(rot), ToBt(pos));
        if (po.body) {
            po.body->setWorldTransform(at);
            // A simulated body's teleport must not count as motion. A kinematic one keeps its old
            // transform here, so Bullet works out a velocity from the move and passes it on to
            // what it touches.
            if (!po.kinematic) po.body->setInterpolationWorldTransform(at);
            // A sleeping body moved into the air would otherwise stay there.
            po.body->activate(true);
            dynamics.updateSingleAabb(po.body.get());
        }
        PlaceStandalone(po, at);
        po.lastPosition = pos;
        po.lastRotation = rot;
    }
    for (PhysObject* po : Bodies()) {
        if (po->changed || !po->object->IsAlive()) continue;
        if (BodyNeedsRebuild(*po)) MarkChanged(*po);
        else if (beforeStep && !po->kinematic) PushBody(*po);
    }
    // Rebuilt bodies go into the step with their fields as they are now.
    for (GameObject* o : RebuildChanged())
        if (PhysObject* po = Find(*o); beforeStep && po && po->body && !po->kinematic) PushBody(*po);
}

void PhysicsSystem::Impl::PushBody(PhysObject& po) {
    Rigidbody& rb = *po.rb;
    btRigidBody& body = *po.body;
    // Compared with what the last step reported, so only a value changed since then replaces
    // Bullet's own. If the step left -3 and the component now says 5, 5 is sent.
    if (rb.velocity != po.lastVelocity) {
        body.setLinearVelocity(ToBt(rb.velocity));
        body.activate(true);
    }
    if (rb.angularVelocity != po.lastAngularVelocity && !po.freeze) {
        body.setAngularVelocity(ToBt(rb.angularVelocity));
        body.activate(true);
    }
    if (rb.useGravity != po.gravity) {
        po.gravity = rb.useGravity;
        if (rb.useGravity) {
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            // Each body stores its own gravity, so clearing the flag alone would leave it at zero.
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
        body.setDamping(Damping(rb.drag), Damping(rb.angularDrag));
    }
    if (rb.pendingForce_ != Vec3(0)) {
        body.applyCentralForce(ToBt(rb.pendingForce_));
        body.activate(true);
        // Cleared once handed over, so a force acts in one step and not again in the next.
        rb.pendingForce_ = Vec3(0);
    }
    // Read after the edits above, so it includes them but nothing the coming step adds.
    po.stepStartVelocity = FromBt(body.getLinearVelocity());
}

// Copies the result of a step back to the scene. Kinematic bodies are skipped because their
// transforms lead and Bullet follows.
void PhysicsSystem::Impl::PullState() {
    for (PhysObject* p : Bodies()) {
        PhysObject& po = *p;
        if (po.kinematic || !po.object->IsAlive()) continue;
        if (!po.body->isActive()) {
            // Asleep, it does not move; Bullet stopped it as it fell asleep: say so once.
            if (po.asleep) continue;
            // The first time a body is found asleep, the code still goes on to copy its final
            // velocities; later passes stop above.
            po.asleep = true;
        } else {
            po.asleep = false;
            sceneChanged = true;
            const btTransform& at = po.body->getWorldTransform();
            Transform& t = *po.transform;
            t.SetPositionAndRotation(FromBt(at.getOrigin()), FromBt(at.getRotation()));
            // What the transform reads back, so rounding never looks like a teleport.
            po.lastPosition = t.Position();
            po.lastRotation = t.Rotation();
            // Storing the new version lets PushState recognize this write as the simulation's own.
            po.transformVersion = t.Version();
            // Triggers on the object are not part of the body, so they are moved after it here.
            PlaceStandalone(po, at);
        }
        Rigidbody& rb = *po.rb;
        rb.velocity = FromBt(po.body->getLinearVelocity());
        rb.angularVelocity = FromBt(po.body->getAngularVelocity());
        // Keeping the same values on both sides means PushBody sees no change unless someone
        // writes to the component.
        po.lastVelocity = rb.velocity;
        po.lastAngularVelocity = rb.angularVelocity;
    }
}

// Rebuilds run on every call, but transforms are scanned only on the first call of a frame, so
// many queries in one frame share one scan.
void PhysicsSystem::Impl::EnsureSynced() {
    RebuildChanged();
    const std::uint64_t frame = world.GetTime().frameCount;
    if (frame == syncedFrame) return;
    PushState(false);
    syncedFrame = frame;
}

void PhysicsSystem::Impl::SyncCollider(Collider& c) {
    PhysObject* po = Find(c.GetGameObject());
    // An object with a body is left to PushState, which also has to move that body.
    if (!po || po->body) return;
    const Vec3 pos = po->transform->Position();
    const Quat rot = po->transform->Rotation();
    PlaceStandalone(*po, btTransform(ToBt(rot), ToBt(pos)));
    // Recording the pose lets the next PushState see that this move is already done.
    po->lastPosition = pos;
    po->lastRotation = rot;
}

}  // namespace engine
