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
        return u < 0.5f ? 4 * u * u * u : 1 - std::pow(-2 * u + 2, 3.0f) / 2;
    case Ease::OutCubic:
        return 1 - std::pow(1 - u, 3.0f);
    case Ease::SmoothStep:
        return u * u * (3 - 2 * u);
    }
    return u;
}

void Tween::MoveTo(const Vec3& target, float seconds, Space space, Ease ease, std::function<void()> onComplete) {
    const Transform& t = GetTransform();
    move_ = Motion<Vec3>{space == Space::Self ? t.LocalPosition() : t.Position(), target, seconds, 0, space, ease,
                         std::move(onComplete)};
}

void Tween::RotateTo(const Vec3& degrees, float seconds, Space space, Ease ease, std::function<void()> onComplete) {
    const Transform& t = GetTransform();
    turn_ = Motion<Quat>{space == Space::Self ? t.LocalRotation() : t.Rotation(), Math::Euler(degrees), seconds, 0,
                         space, ease, std::move(onComplete)};
}

void Tween::Stop() {
    move_.reset();
    turn_.reset();
}

void Tween::FixedUpdate() {
    const float dt = Time().deltaTime;
    // Advances a motion one step; true when it has arrived.
    auto step = [dt](auto& m, auto&& pose, auto&& set) {
        m.elapsed += dt;
        const float u = m.seconds > 0 ? std::min(m.elapsed / m.seconds, 1.0f) : 1.0f;
        set(u >= 1 ? m.to : pose(m.from, m.to, Evaluate(m.ease, u)));
        return u >= 1;
    };
    Transform& t = GetTransform();
    std::function<void()> done[2];
    if (move_) {
        const Space space = move_->space;
        if (step(*move_, [](const Vec3& a, const Vec3& b, float e) { return a + (b - a) * e; },
                 [&](const Vec3& p) { space == Space::Self ? t.SetLocalPosition(p) : t.SetPosition(p); })) {
            done[0] = std::move(move_->onComplete);
            move_.reset();
        }
    }
    if (turn_) {
        const Space space = turn_->space;
        if (step(*turn_, [](const Quat& a, const Quat& b, float e) { return Math::Slerp(a, b, e); },
                 [&](const Quat& q) { space == Space::Self ? t.SetLocalRotation(q) : t.SetRotation(q); })) {
            done[1] = std::move(turn_->onComplete);
            turn_.reset();
        }
    }
    // Called last: a callback may start the next motion or destroy the object.
    for (auto& call : done)
        if (call) call();
}

}  // namespace engine
