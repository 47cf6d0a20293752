#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

namespace {
AudioSystem* g_active = nullptr;
}

AudioSystem::AudioSystem(std::unique_ptr<AudioOutput> output)
    : output_(output ? std::move(output) : std::make_unique<RecordingAudioOutput>()) {
    g_active = this;
}

AudioSystem::~AudioSystem() {
    if (g_active == this) g_active = nullptr;
}

AudioSystem* AudioSystem::Active() { return g_active; }

void AudioSystem::Track(AudioSource& source) {
    if (std::find(sounding_.begin(), sounding_.end(), &source) == sounding_.end()) sounding_.emplace_back(&source);
}

void AudioSystem::SetSuspended(bool suspended) {
    if (suspended == suspended_) return;
    suspended_ = suspended;
    output_->SetSuspended(suspended);
}

void AudioSystem::EndFrame(float) {
    const double now = Time::RealTime();
    const bool paused = AudioListener::Paused();
    for (auto& ref : sounding_)
        if (AudioSource* s = ref.Get()) s->Advance(now, paused);
    std::erase_if(sounding_, [](const Ref<AudioSource>& ref) { return !ref || !ref->Sounding(); });
}

}  // namespace engine
