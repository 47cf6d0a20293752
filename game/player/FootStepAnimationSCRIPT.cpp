#include "game/player/FootStepAnimationSCRIPT.h"

void FootStepAnimationSCRIPT::FootStepSoundFunction() {
    // A one-shot, so quick footfalls overlap instead of cutting each other off.
    if (engine::AudioSource* source = audioSource.Get()) source->PlayOneShot(source->clip);
}
