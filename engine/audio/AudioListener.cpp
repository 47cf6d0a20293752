#include "engine/audio/AudioListener.h"

#include "engine/math/Math.h"

namespace engine {

namespace {
struct ListenerSettings {
    float volume = 1;
    bool paused = false;
};

ListenerSettings& Settings() {
    static ListenerSettings settings;
    return settings;
}
}  // namespace

float AudioListener::Volume() { return Settings().volume; }
void AudioListener::SetVolume(float volume) { Settings().volume = Math::Clamp01(volume); }
bool AudioListener::Paused() { return Settings().paused; }
void AudioListener::SetPaused(bool paused) { Settings().paused = paused; }

}  // namespace engine
