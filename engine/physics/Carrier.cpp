/*
 * Keeps a list of character objects, counted in and out by the trigger callbacks, and on each
 * fixed step applies this transform's motion since the previous step to the listed ones. Both
 * callbacks pick the object through RiderOf. The first step after enabling only stores the
 * placement, as there is nothing to compare it with.
 */
#include "engine/physics/Carrier.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"

#include <algorithm>

namespace engine {

std::vector<GameObject*> Carrier::Riders() const {
    std::vector<GameObject*> out;
    for (const Rider& r : riders_)
        if (r.object) out.push_back(r.object.Get());
    return out;
}

GameObject* Carrier::RiderOf(Collider& other) const {
    if (!dynamic_cast<CharacterController*>(&other)) return nullptr;
    GameObject* rider = &other.GetGameObject();
    // What the platform (the volume's parent) is made of moves with it already.
    const Transform* platform = GetTransform().Parent() ? GetTransform().Parent() : &GetTransform();
    if (rider->GetTransform().IsChildOf(*platform)) return nullptr;
    return rider;
}

void Carrier::OnTriggerEnter(Collider& other) {
    GameObject* rider = RiderOf(other);
    if (!rider) return;
    auto it = std::find_if(riders_.begin(), riders_.end(), [&](const Rider& r) { return r.object.Get() == rider; });
    if (it == riders_.end()) riders_.push_back(Rider{Ref<GameObject>(rider), 1});
    else ++it->contacts;
}

void Carrier::OnTriggerExit(Collider& other) {
    GameObject* rider = RiderOf(other);
    if (!rider) return;
    auto it = std::find_if(riders_.begin(), riders_.end(), [&](const Rider& r) { return r.object.Get() == rider; });
    // With two contacts, the first exit leaves 1 and the rider stays; the second reaches 0 and
    // removes it.
    if (it != riders_.end() && --it->contacts <= 0) riders_.erase(it);
}

void Carrier::OnDisable() {
    riders_.clear();
    last_.reset();
}

void Carrier::FixedUpdate() {
    const Mat4 now = GetTransform().LocalToWorldMatrix();
    // The loop below dereferences each object, so references that no longer resolve have to go
    // first.
    std::erase_if(riders_, [](const Rider& r) { return !r.object; });
    if (last_ && *last_ != now) {
        // Takes a world point into the old local frame and out through the new one: a volume risen
        // by 2 moves y 1 to y 3.
        const Mat4 delta = now * glm::inverse(*last_);
        const Quat turn = glm::normalize(glm::quat_cast(glm::mat3(delta)));
        for (const Rider& r : riders_) {
            Transform& t = r.object->GetTransform();
            t.SetPositionAndRotation(Vec3(delta * glm::vec4(t.Position(), 1)), glm::normalize(turn * t.Rotation()));
        }
    }
    last_ = now;
}

}  // namespace engine
