/*
 * Checks at a fixed interval which targets the enemy can see and sets her chasing when there is
 * one. `Start` turns the layer names into bit masks, then launches an endless coroutine that
 * rebuilds visibleTargets after each delay. A target has to pass the range, the angle and the line
 * of sight in turn. The chase flag is only raised here, never lowered.
 */
#include "game/enemies/FieldOfView.h"

#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Log.h"
#include "game/enemies/EnemyScript.h"

#include <glm/geometric.hpp>

#include <cmath>

using engine::Vec3;

void FieldOfView::Start() {
    targets_ = Mask(targetMask, "targetMask");
    obstacles_ = Mask(obstacleMask, "obstacleMask");
    StartCoroutine(FindTargetsWithDelay(kCheckEvery));
}

std::uint32_t FieldOfView::Mask(const std::vector<std::string>& names, const char* field) const {
    std::uint32_t mask = 0;
    for (const std::string& name : names) {
        const int layer = engine::Layers::NameToLayer(name);
        // A negative layer must not reach the shift. Layers 0 and 3 together give 1 | 8 = 9.
        if (layer < 0)
            engine::Log::Error("FieldOfView on '{}': {} names the unknown layer \"{}\"; it is left out", Name(), field,
                               name);
        else
            mask |= 1u << layer;
    }
    return mask;
}

engine::Routine FieldOfView::FindTargetsWithDelay(float delay) {
    for (;;) {
        co_await engine::WaitForSeconds(delay);
        FindVisibleTargets();
    }
}

void FieldOfView::FindVisibleTargets() {
    visibleTargets.clear();
    if (targets_ == 0) return;
    const engine::Transform& eye = GetTransform();
    const Vec3 own = eye.Position();
    const Vec3 forward = eye.Forward();
    // Trigger volumes (door volumes, noise triggers, "Die" volumes) are air to the eye.
    for (engine::Collider* target :
         engine::Physics::OverlapSphere(*this, own, viewRadius, targets_, engine::QueryTriggerInteraction::Collide)) {
        engine::GameObject& body = target->GetGameObject();
        const Vec3 offset = body.GetTransform().Position() - own;
        const float distance = glm::length(offset);
        if (distance <= 0) continue;  // standing in the eye: no direction to look in
        const Vec3 d = offset / distance;
        // Rounding can push the dot product just past 1, where acos would return NaN; hence the
        // clamp.
        const float angle = glm::degrees(std::acos(glm::clamp(glm::dot(forward, d), -1.0f, 1.0f)));
        // viewAngle is the full width of the cone: 90 admits targets less than 45 degrees off the
        // forward direction.
        if (!(angle < viewAngle / 2)) continue;
        // The ray ends at the target's position, so an obstacle behind it does not hide it.
        if (engine::Physics::Raycast(*this, own, d, distance, obstacles_, engine::QueryTriggerInteraction::Ignore))
            continue;
        visibleTargets.emplace_back(&body);
        if (EnemyScript* enemy = enemyScript.Get()) enemy->FollowPlayerCheck = true;
    }
}

// Angles run from +Z towards +X: 0 gives (0, 0, 1) and 90 gives (1, 0, 0). A local angle has the
// object's yaw added first.
Vec3 FieldOfView::DirFromAngle(float angleInDegrees, bool angleIsGlobal) const {
    if (!angleIsGlobal) angleInDegrees += GetTransform().EulerAngles().y;
    const float a = angleInDegrees * 0.017453292f;
    return Vec3(std::sin(a), 0, std::cos(a));
}

void FieldOfView::Reflect(engine::TypeBuilder<FieldOfView>& t) {
    t.Field("enemyScript", &FieldOfView::enemyScript)
        .Field("viewRadius", &FieldOfView::viewRadius)
        .Field("viewAngle", &FieldOfView::viewAngle)
        .Field("targetMask", &FieldOfView::targetMask)
        .Field("obstacleMask", &FieldOfView::obstacleMask)
        .Field("visibleTargets", &FieldOfView::visibleTargets);
}
