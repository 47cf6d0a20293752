/*
 * Eases an object's position and rotation toward targets and calls back on arrival. MoveTo and
 * RotateTo each fill their own slot with a motion from the current pose, so a move and a turn can
 * overlap. FixedUpdate steps both, empties the slot of a finished one and runs the callbacks last.
 */
#include "engine/anim/Tween.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Evaluate(Ease ease, float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear:
        return u;
    case Ease::InOutSine:
        return 0.5f - 0.5f * std::cos(u * 3.14159265f);
    case Ease::InOutCubic:
        // Two cubic halves that meet at 0.5: u = 0.25 gives 4 * 0.015625 = 0.0625, and u = 0.75
        // gives 1 - 0.125 / 2 = 0.9375.
        return u < 0.5f ? 4 * u * u * u : 1 - std::pow(-2 * u + 2, 3.0f) / 2;
    case Ease::OutCubic:
        return 1 - std::pow(1 - u, 3.0f);
    case Ease::SmoothStep:
        return u * u * (3 - 2 * u);
    }
    return u;
}

namespace {
// How far along a motion is after a step of `dt`: 1 once it has arrived.
float Advance(float& elapsed, float seconds, float dt) {
    elapsed += dt;
    // A duration of zero or less arrives on the first step and avoids the division; 0.5 s of 2 s
    // gives 0.25.
    return seconds > 0 ? std::min(elapsed / seconds, 1.0f) : 1.0f;
}
}  // namespace

void Tween::MoveTo(const Vec3& target, float seconds, Space space, Ease ease, std::function<void()> onComplete) {
    const Transform& t = GetTransform();
    move_ = TweenMotion<Vec3>{space == Space::Self ? t.LocalPosition() : t.Position(), target, seconds, 0, space, ease,
                         std::move(onComplete)};
}

void Tween::RotateTo(const Vec3& degrees, float seconds, Space space, Ease ease, std::function<void()> onComplete) {
    const Transform& t = GetTransform();
    turn_ = TweenMotion<Quat>{space == Space::Self ? t.LocalRotation() : t.Rotation(), Math::Euler(degrees), seconds, 0,
                         space, ease, std::move(onComplete)};
}

void Tween::Stop() {
    // Dropping a motion discards its callback uncalled and leaves the object where it is.
    move_.reset();
    turn_.reset();
}

void Tween::FixedUpdate() {
    const float dt = Time().deltaTime;
    Transform& t = GetTransform();
    std::function<void()> done[2];
    if (move_) {
        const float u = Advance(move_->elapsed, move_->seconds, dt);
        const Vec3 p = u >= 1 ? move_->to : move_->from + (move_->to - move_->from) * Evaluate(move_->ease, u);
        if (move_->space == Space::Self) t.SetLocalPosition(p);
        else t.SetPosition(p);
        if (u >= 1) {
            // Moved out first because the reset destroys the motion. The slot is then empty when
            // the callback runs, so a MoveTo made there is kept.
            done[0] = std::move(move_->onComplete);
            move_.reset();
        }
    }
    if (turn_) {
        const float u = Advance(turn_->elapsed, turn_->seconds, dt);
        const Quat q = u >= 1 ? turn_->to : Math::Slerp(turn_->from, turn_->to, Evaluate(turn_->ease, u));
        if (turn_->space == Space::Self) t.SetLocalRotation(q);
        else t.SetRotation(q);
        if (u >= 1) {
            done[1] = std::move(turn_->onComplete);
            turn_.reset();
        }
    }
    // Called last: a callback may start the next motion or destroy the object.
    for (auto& call : done)
        if (call) call();
}

}  // namespace engine
