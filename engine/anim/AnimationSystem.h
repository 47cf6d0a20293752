#pragma once
// The animation service of the frame: advances every enabled Animator once a frame, in
// the order they were enabled, after the timed sequences and in game time (animators
// with useUnscaledTime run on frame time).
#include "engine/core/World.h"

#include <vector>

namespace engine {

class Animator;

class AnimationSystem : public System {
public:
    void Update(float dt) override;

    int TrackedCount() const;

private:
    friend class Animator;
    void Track(Animator& animator);
    void Untrack(Animator& animator);

    std::vector<Ref<Animator>> animators_;
};

}  // namespace engine
