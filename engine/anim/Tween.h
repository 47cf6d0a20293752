#pragma once
// The motion step: moves or turns its object to a target over a set time and calls back
// when it gets there. It steps with the physics (every FixedUpdate, in game time), so a
// kinematic body it moves pushes what it meets step by step, a Carrier under it takes its
// riders along in the same steps, and a pause (time scale 0) holds it. Each step sets the
// pose eased from where the motion began; the last step lands exactly on the target. A new
// motion of the same kind replaces the one under way and starts from where the object is.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/scene/Reflect.h"

#include <functional>
#include <optional>

namespace engine {

enum class Ease { Linear, InOutSine, InOutCubic, OutCubic, SmoothStep };

template <>
struct EnumNames<Ease> {
    static constexpr std::pair<const char*, Ease> values[] = {{"Linear", Ease::Linear},
                                                              {"InOutSine", Ease::InOutSine},
                                                              {"InOutCubic", Ease::InOutCubic},
                                                              {"OutCubic", Ease::OutCubic},
                                                              {"SmoothStep", Ease::SmoothStep}};
};

// The curve's value at u (clamped to [0, 1]); every curve runs from 0 at 0 to 1 at 1.
float Evaluate(Ease ease, float u);

// One motion under way: from where to where, how long, in which frame, eased how.
template <class V>
struct TweenMotion {
    V from;
    V to;
    float seconds = 0;
    float elapsed = 0;
    Space space = Space::Self;
    Ease ease = Ease::InOutSine;
    std::function<void()> onComplete;
};

class Tween : public Component {
public:
    // Moves to `target` (the parent's frame with Space::Self, else the world's).
    void MoveTo(const Vec3& target, float seconds, Space space = Space::Self, Ease ease = Ease::InOutSine,
                std::function<void()> onComplete = {});
    // Turns to the rotation angles `degrees` (Euler, as the transform reads them).
    void RotateTo(const Vec3& degrees, float seconds, Space space = Space::Self, Ease ease = Ease::InOutSine,
                  std::function<void()> onComplete = {});
    void Stop();
    bool IsMoving() const { return move_.has_value() || turn_.has_value(); }

    void FixedUpdate() override;

    static void Reflect(TypeBuilder<Tween>&) {}

private:
    std::optional<TweenMotion<Vec3>> move_;
    std::optional<TweenMotion<Quat>> turn_;
};

}  // namespace engine
