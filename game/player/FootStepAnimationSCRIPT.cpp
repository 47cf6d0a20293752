#include "game/player/FootStepAnimationSCRIPT.h"

void FootStepAnimationSCRIPT::FootStepSoundFunction() {
    // A one-shot, so quick footfalls overlap instead of cutting each other off.
    engine::AudioSource* source = audioSource.Get();
    if (!source) return;
    if (clips.empty()) {
        source->PlayOneShot(source->clip);
        return;
    }
    next_ %= clips.size();
    source->PlayOneShot(clips[next_++]);
}
