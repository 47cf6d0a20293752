// The physics system of a World: its step, and the face the rest of the engine sees. The
// work is done by the parts named in PhysicsInternal.h.
#include "engine/physics/PhysicsInternal.h"

#include "engine/core/World.h"

namespace engine {

PhysicsSystem::Impl::Impl(World& w) : world(w) {
    dynamics.setGravity(btVector3(0, -9.81f, 0));
    dynamics.getPairCache()->setOverlapFilterCallback(&filter);
    // Static colliders' bounds are updated here whenever their transforms move, so the step
    // need not redo all of them every time.
    dynamics.setForceUpdateAllAabbs(false);
}

// The Bullet world holds plain pointers, so bodies and separate collision objects are taken out
// before their owners free them.
PhysicsSystem::Impl::~Impl() {
    for (auto& po : objects) {
        if (po->body) dynamics.removeRigidBody(po->body.get());
        for (auto& e : po->entries)
            if (e.object) dynamics.removeCollisionObject(e.object.get());
    }
}

PhysicsSystem::PhysicsSystem(World& world) : impl_(std::make_unique<Impl>(world)) {}
PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem& PhysicsSystem::Of(World& world) {
    if (auto* existing = world.GetSystem<PhysicsSystem>()) return *existing;
    return *world.AddSystem(std::make_unique<PhysicsSystem>(world));
}

// The order matters: scene state goes into Bullet, Bullet steps, and the results come back before
// contacts are compared, so handlers see the transforms of this step.
void PhysicsSystem::FixedStep(float dt) {
    Impl& p = *impl_;
    p.PushState(true);
    // With zero substeps Bullet advances by exactly dt in one go instead of cutting the time into
    // its own fixed steps.
    p.dynamics.stepSimulation(dt, 0);
    p.PullState();
    p.syncedFrame = p.world.GetTime().frameCount;
    if (!p.sceneChanged) return;  // nothing moved, came or went: no contact began or ended
    // Cleared before the handlers run, so a change one of them makes still counts for the next
    // step.
    p.sceneChanged = false;
    std::vector<Impl::Event> events;
    // Events are collected in full before the first is sent, so handlers cannot disturb the scan.
    p.ScanContacts(events);
    p.Dispatch(events);
}

void PhysicsSystem::ComponentRemoved(Component& c) { impl_->Forget(c); }

Vec3 PhysicsSystem::Gravity() const { return FromBt(impl_->dynamics.getGravity()); }

// Bullet stores gravity in each body and passes a new world value only to those awake. The loop
// therefore sets it again on each body that uses gravity, and wakes it so that a sleeping one
// starts to fall. Kinematic bodies and those with gravity off are skipped.
void PhysicsSystem::SetGravity(const Vec3& g) {
    impl_->dynamics.setGravity(ToBt(g));
    for (auto& po : impl_->objects)
        if (po->body && po->gravity && !po->kinematic) {
            po->body->setGravity(ToBt(g));
            po->body->activate(true);
        }
}

bool PhysicsSystem::QueriesHitTriggers() const { return impl_->queriesHitTriggers; }
void PhysicsSystem::SetQueriesHitTriggers(bool hit) { impl_->queriesHitTriggers = hit; }

bool PhysicsSystem::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t layerMask,
                            bool hitTriggers, RaycastHit* hit, const GameObject* ignore) {
    return impl_->Raycast(origin, direction, maxDistance, layerMask, hitTriggers, hit, ignore);
}

std::vector<Collider*> PhysicsSystem::OverlapSphere(const Vec3& center, float radius, std::uint32_t layerMask,
                                                    bool hitTriggers) {
    return impl_->OverlapSphere(center, radius, layerMask, hitTriggers);
}

void PhysicsSystem::Refresh(GameObject& object) { impl_->Refresh(object); }

void PhysicsSystem::ColliderChanged(Collider& collider) { impl_->ColliderChanged(collider); }

bool PhysicsSystem::SweepCapsule(const Collider& self, const Vec3& center, const ShapeRules::Capsule& capsule,
                                 const Vec3& delta, SweepHit& hit) {
    return impl_->SweepCapsule(self, center, capsule, delta, hit);
}

Vec3 PhysicsSystem::CapsulePenetration(const Collider& self, const Vec3& center, const ShapeRules::Capsule& capsule) {
    return impl_->CapsulePenetration(self, center, capsule);
}

void PhysicsSystem::SyncCollider(Collider& self) { impl_->SyncCollider(self); }

std::size_t PhysicsSystem::ContactPairCount() const { return impl_->pairs.size(); }

}  // namespace engine
