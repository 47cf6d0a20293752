#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

AudioSystem::AudioSystem(std::unique_ptr<AudioOutput> output)
    : output_(output ? std::move(output) : std::make_unique<RecordingAudioOutput>()) {}

AudioSystem::~AudioSystem() = default;

bool AudioSystem::Held() const { return AudioListener::Paused() || suspended_; }

void AudioSystem::Track(AudioSource& source) {
    if (std::find(sounding_.begin(), sounding_.end(), &source) == sounding_.end()) sounding_.emplace_back(&source);
}

void AudioSystem::AdvanceAll() {
    if (sounding_.empty()) return;  // also lets a system stand alone, outside any world
    const double now = GetWorld().GetTime().realTime;
    const bool held = AudioListener::Paused() || suspended_;
    for (auto& ref : sounding_)
        if (AudioSource* s = ref.Get()) s->Advance(now, held);
}

void AudioSystem::SetSuspended(bool suspended) { ApplySuspension(suspended, worldHeld_); }

void AudioSystem::HeldChanged(bool held) { ApplySuspension(unfocused_, held); }

void AudioSystem::ApplySuspension(bool unfocused, bool worldHeld) {
    unfocused_ = unfocused;
    worldHeld_ = worldHeld;
    const bool suspended = unfocused || worldHeld;
    if (suspended == suspended_) return;
    AdvanceAll();  // what played up to now counts as played
    suspended_ = suspended;
    output_->Suspend(suspended);
}

void AudioSystem::EndFrame(float) {
    AdvanceAll();
    std::erase_if(sounding_, [](const Ref<AudioSource>& ref) { return !ref || !ref->Sounding(); });

    ListenerState listener{.volume = AudioListener::Volume(), .paused = AudioListener::Paused()};
    if (AudioListener* ears = AudioListener::Current(GetWorld())) {
        listener.position = ears->GetTransform().Position();
        listener.rotation = ears->GetTransform().Rotation();
    }
    std::vector<SourceState> sources;
    sources.reserve(sounding_.size());
    for (auto& ref : sounding_) sources.push_back(ref->CurrentState());
    output_->Update(listener, sources);
}

}  // namespace engine
