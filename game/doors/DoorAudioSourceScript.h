#pragma once
// A door's two sounds; the door-open button plays one of them at each press.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

class DoorAudioSourceScript : public engine::Component {
public:
    engine::Ref<engine::AudioSource> DoorOpenSound;
    engine::Ref<engine::AudioSource> DoorCloseSound;

    static void Reflect(engine::TypeBuilder<DoorAudioSourceScript>& t) {
        t.Field("DoorOpenSound", &DoorAudioSourceScript::DoorOpenSound)
            .Field("DoorCloseSound", &DoorAudioSourceScript::DoorCloseSound);
    }
};
