// Contacts: which pairs of colliders touch after a step, read from Bullet's contact
// manifolds, turned into enter and exit events, and delivered to the components of both
// objects once Bullet is done.
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>

namespace engine {

namespace {

// A pair that has no contact yet starts touching at this separation; once touching it
// stays so while Bullet keeps any contact point, so resting contacts do not flicker.
constexpr float kEnterSeparation = 0.005f;

using Impl = PhysicsSystem::Impl;

// A simulated body's velocity as it went into the step (after the step the contact has
// already stopped it).
Vec3 VelocityOf(const Impl::PhysObject* po) { return Impl::IsSimulated(po) ? po->stepStartVelocity : Vec3(0); }

bool StillThere(Collider* c) {
    if (!Impl::Usable(c)) return false;
    Rigidbody* rb = c->AttachedRigidbody();
    return !rb || rb->detectCollisions;
}

void AddContact(std::vector<Impl::Contact>& contacts, const btPersistentManifold* m, Collider* c0, Collider* c1,
                float separation) {
    if (!c0 || !c1 || c0 == c1) return;
    const bool swap = c0->Serial() > c1->Serial();
    Collider* a = swap ? c1 : c0;
    Collider* b = swap ? c0 : c1;
    contacts.push_back(Impl::Contact{{a->Serial(), b->Serial()}, a, b, Impl::OwnerOf(swap ? m->getBody1() : m->getBody0()),
                                     Impl::OwnerOf(swap ? m->getBody0() : m->getBody1()), separation, m, swap});
}

std::vector<ContactPoint> ContactsOnA(const Impl::Contact& t) {
    std::vector<ContactPoint> out;
    const int n = t.manifold->getNumContacts();
    for (int j = 0; j < n && out.size() < 4; ++j) {
        const btManifoldPoint& cp = t.manifold->getContactPoint(j);
        // Bullet's normal points from body 1 towards body 0.
        Vec3 normal = FromBt(cp.m_normalWorldOnB);
        if (t.swapped) normal = -normal;
        out.push_back({FromBt(cp.getPositionWorldOnB()), normal, cp.getDistance()});
    }
    return out;
}

// A pair whose contact ended: triggers say so, unless a side was switched off or
// destroyed, which leaves without a word.
void LeavePair(const Impl::TouchingPair& p, std::vector<Impl::Event>& events) {
    if (!p.trigger) return;
    if (!StillThere(p.a.Get()) || !StillThere(p.b.Get())) return;
    events.push_back(Impl::Event(Impl::Event::Kind::TriggerExit, p.a, p.b));
}

// Calls the hook on the enabled components of the collider's object, and of its body's
// object when that is another one. Hooks may destroy or deactivate anything (even load a
// scene at once), so everything is reached through Refs and re-checked.
template <class F>
void Deliver(const Ref<Collider>& self, const Ref<Collider>& other, F&& call) {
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

Collision MakeCollision(Collider& other, const Vec3& relativeVelocity, std::vector<ContactPoint> contacts) {
    Collision c;
    c.collider = &other;
    c.rigidbody = other.AttachedRigidbody();
    c.gameObject = &other.GetGameObject();
    c.transform = &other.GetTransform();
    c.relativeVelocity = relativeVelocity;
    c.contacts = std::move(contacts);
    return c;
}

}  // namespace

bool Impl::BroadphaseFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* a = OwnerOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    auto* b = OwnerOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a || !b || a == b) return false;
    if (!a->collides || !b->collides) return false;
    const Rigidbody* bodyA = a->rb ? a->rb : a->bodyAbove;
    const Rigidbody* bodyB = b->rb ? b->rb : b->bodyAbove;
    if (bodyA && bodyA == bodyB) return false;
    return !(a->isStatic && b->isStatic);
}

Collider* Impl::ColliderOf(const btCollisionObject* o, int childIndex) {
    PhysObject* po = OwnerOf(o);
    if (!po) return nullptr;
    const int index = o->getUserIndex();
    if (index >= 0) return index < static_cast<int>(po->entries.size()) ? po->entries[index].collider : nullptr;
    if (po->children.empty()) return nullptr;
    if (childIndex < 0 || childIndex >= static_cast<int>(po->children.size())) childIndex = 0;
    return po->children[childIndex]->collider;
}

void Impl::ScanContacts(std::vector<Event>& events) {
    contacts.clear();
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
            AddContact(contacts, m, ColliderOf(m->getBody0(), -1), ColliderOf(m->getBody1(), -1), minSeparation);
            continue;
        }
        // A body of several colliders: each point names the collider it touches.
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& cp = m->getContactPoint(j);
            AddContact(contacts, m, ColliderOf(m->getBody0(), cp.m_index0), ColliderOf(m->getBody1(), cp.m_index1),
                       cp.getDistance());
        }
    }
    // One contact per pair of colliders, in a fixed order.
    std::sort(contacts.begin(), contacts.end(), [](const Contact& x, const Contact& y) {
        return x.key != y.key ? x.key < y.key : x.minSeparation < y.minSeparation;
    });
    contacts.erase(std::unique(contacts.begin(), contacts.end(),
                               [](const Contact& x, const Contact& y) { return x.key == y.key; }),
                   contacts.end());

    nextPairs.clear();
    auto old = pairs.begin();
    for (const Contact& t : contacts) {
        while (old != pairs.end() && old->key < t.key) {
            LeavePair(*old, events);
            ++old;
        }
        const bool was = old != pairs.end() && old->key == t.key;
        if (was) ++old;
        if (!was && t.minSeparation > kEnterSeparation) continue;
        const bool trigger = t.a->IsTrigger() || t.b->IsTrigger();
        // Solid contacts count only where something is simulated; kinematic and static
        // colliders pass through each other silently.
        if (!trigger && !IsSimulated(t.pa) && !IsSimulated(t.pb)) {
            if (was) LeavePair(*(old - 1), events);
            continue;
        }
        if (was) {
            nextPairs.push_back(std::move(*(old - 1)));
            continue;
        }
        nextPairs.push_back(TouchingPair{t.key, Ref<Collider>(t.a), Ref<Collider>(t.b), trigger});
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
    pairs.swap(nextPairs);
}

void Impl::Dispatch(std::vector<Event>& events) {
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
                std::vector<ContactPoint> contactPoints = e.contactsOnA;
                if (side == 1)
                    for (auto& cp : contactPoints) cp.normal = -cp.normal;
                Collision collision = MakeCollision(
                    *other, side == 0 ? e.velocityA - e.velocityB : e.velocityB - e.velocityA, std::move(contactPoints));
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

}  // namespace engine
