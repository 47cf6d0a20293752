#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>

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

void AudioSystem::SetMasterVolume(float volume) { master_ = Math::Clamp01(volume); }

void AudioSystem::SetBusVolume(AudioBus bus, float volume) {
    buses_[static_cast<std::size_t>(bus)] = Math::Clamp01(volume);
}

float AudioSystem::Mix(AudioBus bus) const { return master_ * buses_[static_cast<std::size_t>(bus)]; }

namespace {
// The strongest of the listener's own axes names where a sound comes from.
std::string DirectionOf(const Vec3& local) {
    const Vec3 a{std::abs(local.x), std::abs(local.y), std::abs(local.z)};
    if (a.y > a.x && a.y > a.z) return local.y > 0 ? "above" : "below";
    if (a.x > a.z) return local.x > 0 ? "right" : "left";
    return local.z >= 0 ? "ahead" : "behind";
}
}  // namespace

std::vector<Caption> AudioSystem::Captions() const {
    std::vector<Caption> out;
    if (Held()) return out;
    Vec3 ears{0, 0, 0};
    Quat facing{1, 0, 0, 0};
    if (AudioListener* listener = AudioListener::Current(GetWorld())) {
        ears = listener->GetTransform().Position();
        facing = listener->GetTransform().Rotation();
    }
    for (const auto& ref : sounding_) {
        const AudioSource* s = ref.Get();
        if (!s || s->caption.empty() || !s->Sounding() || s->mute) continue;
        const Vec3 offset = s->GetTransform().Position() - ears;
        const float d = glm::length(offset);
        const float blend = Math::Clamp01(s->spatialBlend);
        const float minD = std::max(s->minDistance, 1e-3f);
        const float falloff = d <= minD ? 1.0f : minD / std::min(d, std::max(s->maxDistance, minD));
        const float loudness =
            Math::Clamp01(s->volume) * Mix(s->bus) * AudioListener::Volume() * ((1 - blend) + blend * falloff);
        if (loudness <= 0.01f) continue;  // too faint to matter
        // Mirrors the output: a sound more than half placed comes from where it is.
        const std::string direction = blend >= 0.5f && d > 0.5f ? DirectionOf(glm::inverse(facing) * offset) : "";
        out.push_back({s->caption, direction, s->Name(), loudness});
    }
    std::stable_sort(out.begin(), out.end(), [](const Caption& a, const Caption& b) { return a.loudness > b.loudness; });
    return out;
}

}  // namespace engine
