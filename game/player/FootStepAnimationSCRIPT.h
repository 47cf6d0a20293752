#pragma once
// Plays a footstep when the walking animation reaches a footfall (an animation event
// calls FootStepSoundFunction by name).
#include "engine/audio/AudioSource.h"
#include "engine/scene/Reflect.h"

class FootStepAnimationSCRIPT : public engine::Component {
public:
    engine::Ref<engine::AudioSource> audioSource;

    void FootStepSoundFunction();

    static void Reflect(engine::TypeBuilder<FootStepAnimationSCRIPT>& t) {
        t.Field("audioSource", &FootStepAnimationSCRIPT::audioSource);
        t.Operation("FootStepSoundFunction", &FootStepAnimationSCRIPT::FootStepSoundFunction);
    }
};
