#pragma once
// The ears of the scene (on the camera) and the settings that apply to every sound:
// the master volume and pausing all sound at once (the pause menu).
#include "engine/core/Component.h"

namespace engine {

class AudioListener : public Component {
public:
    static float Volume();
    static void SetVolume(float volume);  // clamped to 0..1
    // While paused no sound advances, so a one-off sound lasts that much longer.
    static bool Paused();
    static void SetPaused(bool paused);

    // The listener the sounds of `world` are heard from: its most recently enabled one that
    // is still active and enabled; nullptr when the scene has none (sounds are then heard
    // from the world's origin, facing forward).
    static AudioListener* Current(const World& world);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
