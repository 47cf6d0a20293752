/*
 * Holds the process-wide volume and pause setting and a list of enabled listeners. OnEnable and
 * OnDisable keep the list in order, and Current searches it from the newest end for one in the
 * given world.
 */
#include "engine/audio/AudioListener.h"

#include "engine/math/Math.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {
struct ListenerSettings {
    float volume = 1;
    bool paused = false;
    std::vector<Ref<AudioListener>> enabled;  // in the order they were enabled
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

AudioListener* AudioListener::Current(const World& world) {
    auto& list = Settings().enabled;
    // Dead references go first, because the loop below dereferences each entry it visits.
    std::erase_if(list, [](const Ref<AudioListener>& r) { return !r; });
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->IsActiveAndEnabled() && &(*it)->GetWorld() == &world) return it->Get();
    return nullptr;
}

void AudioListener::OnEnable() {
    auto& list = Settings().enabled;
    // Removing itself before appending avoids duplicates and makes it the newest: with A, B
    // listed, enabling A again gives B, A.
    std::erase_if(list, [this](const Ref<AudioListener>& r) { return !r || r.Get() == this; });
    list.emplace_back(this);
}

void AudioListener::OnDisable() {
    std::erase_if(Settings().enabled, [this](const Ref<AudioListener>& r) { return !r || r.Get() == this; });
}

}  // namespace engine
