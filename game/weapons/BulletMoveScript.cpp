/*
 * Moves its object in a straight line each frame towards the object held in the probe's
 * tempGameObject, at a speed checked once in Start.
 */
#include "game/weapons/BulletMoveScript.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/platform/Log.h"
#include "game/interaction/DetectObjectThroughRayCast.h"

#include <algorithm>

// An out-of-range speed is logged and clamped; a negative one would move the bullet away from its
// target.
void BulletMoveScript::Start() {
    if (speed < 0 || speed > 1000) {
        engine::Log::Warning("BulletMoveScript on '{}': speed {} is outside 0 to 1000; held to that range",
                             GetGameObject().Name(), speed);
        speed = std::clamp(speed, 0.0f, 1000.0f);
    }
}

void BulletMoveScript::Update() {
    // The controller is looked up again only when the one held has gone (a scene reload).
    if (!probe_) probe_ = GetWorld().FindObjectOfType<DetectObjectThroughRayCast>();
    DetectObjectThroughRayCast* probe = probe_.Get();
    engine::GameObject* target = probe ? probe->tempGameObject.Get() : nullptr;
    // With no probe or target the bullet stays where it is.
    if (!target) return;
    engine::Transform& self = GetTransform();
    // MoveTowards stops at the target instead of overshooting; speed 12 covers 0.2 units in 1/60
    // second.
    self.SetPosition(engine::Math::MoveTowards(self.Position(), target->GetTransform().Position(),
                                               speed * Time().deltaTime));
}

void BulletMoveScript::Reflect(engine::TypeBuilder<BulletMoveScript>& t) { t.Field("speed", &BulletMoveScript::speed); }
