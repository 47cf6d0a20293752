#pragma once
// Plays a footstep when the walking animation reaches a footfall (an animation event
// calls FootStepSoundFunction by name).
#include "engine/audio/AudioSource.h"
#include "engine/scene/Reflect.h"

#include <cstddef>
#include <vector>

class FootStepAnimationSCRIPT : public engine::Component {
public:
    engine::Ref<engine::AudioSource> audioSource;
    // Taken in turn, one a footfall (a limp, a cane every other step); none: the source's clip.
    std::vector<engine::ClipRef> clips;

    void FootStepSoundFunction();

    static void Reflect(engine::TypeBuilder<FootStepAnimationSCRIPT>& t) {
        t.Field("audioSource", &FootStepAnimationSCRIPT::audioSource).Field("clips", &FootStepAnimationSCRIPT::clips);
        t.Operation("FootStepSoundFunction", &FootStepAnimationSCRIPT::FootStepSoundFunction);
    }

private:
    std::size_t next_ = 0;  // the clip of the next footfall
};
