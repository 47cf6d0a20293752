/*
 * Turns forces into motion: lasting kinds gather in a pending force, instant ones change the
 * velocity at once. Enabling and disabling make the physics system rebuild the object.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>

namespace engine {

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (isKinematic) return;
    switch (mode) {
    case ForceMode::Force: pendingForce_ += force; break;
    case ForceMode::Acceleration: pendingForce_ += force * std::max(mass, 1e-4f); break;
    case ForceMode::Impulse: velocity += force / std::max(mass, 1e-4f); break;
    case ForceMode::VelocityChange: velocity += force; break;
    }
}

void Rigidbody::OnEnable() { PhysicsSystem::Of(GetWorld()).Refresh(GetGameObject()); }

void Rigidbody::OnDisable() {
    // Otherwise leftover force would act after the next enable.
    pendingForce_ = Vec3(0);
    PhysicsSystem::Of(GetWorld()).Refresh(GetGameObject());
}

}  // namespace engine
