#pragma once
// The two scare closets ("Door S", "DoorSS"): the probe opens them through their animators;
// the scene binds these operations to them: a stinger, the skeleton lurching out and a
// small loss of health, and back again.
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "game/player/PlayerHealthScript.h"

class helloscript : public engine::Component {
public:
    engine::Ref<PlayerHealthScript> playerHealth;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::Animator> SkeletonAnim;
    engine::Ref<engine::Animator> DoorSAnimation;

    void SoundPlayFunction();
    void SoundStopFunction();
    void SecondDoorOpenFunction();
    void SecondDoorCloseFunction();

    void Start() override;

    static void Reflect(engine::TypeBuilder<helloscript>& t) {
        t.Field("playerHealth", &helloscript::playerHealth)
            .Field("audioSource", &helloscript::audioSource)
            .Field("SkeletonAnim", &helloscript::SkeletonAnim)
            .Field("DoorSAnimation", &helloscript::DoorSAnimation);
        t.Operation("SoundPlayFunction", &helloscript::SoundPlayFunction)
            .Operation("SoundStopFunction", &helloscript::SoundStopFunction)
            .Operation("SecondDoorOpenFunction", &helloscript::SecondDoorOpenFunction)
            .Operation("SecondDoorCloseFunction", &helloscript::SecondDoorCloseFunction);
    }

private:
    void Scare(const char* doorParameter);
    void Calm(const char* doorParameter);
};
