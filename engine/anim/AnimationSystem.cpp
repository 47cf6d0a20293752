/*
 * Holds weak references to the enabled animators and advances them by the frame's step. Animators
 * enter and leave the list through Track and Untrack, and Update clears out destroyed ones before
 * it walks.
 */
#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

void AnimationSystem::Track(Animator& animator) {
    if (std::find(animators_.begin(), animators_.end(), &animator) == animators_.end()) animators_.emplace_back(&animator);
}

void AnimationSystem::Untrack(Animator& animator) {
    std::erase_if(animators_, [&](const Ref<Animator>& r) { return !r || r.Get() == &animator; });
}

int AnimationSystem::TrackedCount() const {
    return static_cast<int>(std::count_if(animators_.begin(), animators_.end(), [](const auto& r) { return bool(r); }));
}

void AnimationSystem::Update(float dt) {
    std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
    const float unscaled = GetWorld().GetTime().unscaledDeltaTime;
    // Events may enable, disable or destroy animators: walk a copy.
    const std::vector<Ref<Animator>> now = animators_;
    for (const Ref<Animator>& ref : now) {
        Animator* a = ref.Get();
        // Asked again for each one, because an event of an earlier animator may have destroyed or
        // disabled it.
        if (!a || !a->IsActiveAndEnabled()) continue;
        const float step = a->useUnscaledTime ? unscaled : dt;
        // With no time passing, transitions and events wait too.
        if (step > 0) a->Advance(step);
    }
}

}  // namespace engine
