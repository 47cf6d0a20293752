#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"

#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioSystem::AudioSystem(std::unique_ptr<AudioOutput> output)
    : output_(output ? std::move(output) : std::make_unique<RecordingAudioOutput>()) {}

AudioSystem::~AudioSystem() = default;

bool AudioSystem::Held() const { return AudioListener::Paused() || suspended_; }

void AudioSystem::Track(AudioSource& source) {
    if (std::find(sounding_.begin(), sounding_.end(), &source) != sounding_.end()) return;
    sounding_.emplace_back(&source);
    source.occlusionTested_ = false;  // where it stands now, not where it last sounded
}

namespace {

std::uint32_t MaskOf(const std::vector<std::string>& names) {
    std::uint32_t mask = 0;
    for (const std::string& name : names)
        if (const int layer = Layers::NameToLayer(name); layer >= 0) mask |= 1u << layer;
    return mask;
}

}  // namespace

float AudioSystem::Blocked(const AudioSource& source, const Vec3& ears) const {
    const std::uint32_t mask = MaskOf(source.occlusionMask);
    if (!mask) return 0;
    const Vec3 at = source.GetTransform().Position();
    // Three rays, to the source and a little to either side of it, so the edge of a doorway
    // gives a partly muffled sound rather than a jump.
    Vec3 side = glm::cross(at - ears, Math::Up);
    side = glm::length(side) > 1e-4f ? glm::normalize(side) * kOcclusionSpread : Vec3(kOcclusionSpread, 0, 0);
    int blocked = 0;
    for (const Vec3& target : {at, at + side, at - side}) {
        const Vec3 offset = target - ears;
        const float distance = glm::length(offset);
        if (distance < 1e-3f) continue;
        RaycastHit hit;
        // The last few centimetres are the source's own body.
        if (Physics::Raycast(GetWorld(), ears, offset / distance, hit, std::max(0.0f, distance - 0.1f), mask,
                             QueryTriggerInteraction::Ignore) &&
            hit.gameObject != &source.GetGameObject())
            ++blocked;
    }
    return blocked / 3.0f;
}

void AudioSystem::UpdateOcclusion(const Vec3& ears, float dt) {
    ++frame_;
    for (auto& ref : sounding_) {
        AudioSource& s = *ref;
        if (s.occlusionMask.empty() || s.spatialBlend <= 0) {
            s.SetOcclusion(0, dt, true);
            continue;
        }
        // Tested every few frames (staggered between sources), eased in between; at once
        // when it starts to sound, so a step behind a wall never begins unmuffled.
        const bool fresh = !s.occlusionTested_;
        if (fresh || (frame_ + s.id_) % kOcclusionEveryFrames == 0) {
            s.blocked_ = Blocked(s, ears);
            s.occlusionTested_ = true;
        }
        s.SetOcclusion(s.blocked_, dt, fresh);
    }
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

void AudioSystem::EndFrame(float unscaledDt) {
    AdvanceAll();
    std::erase_if(sounding_, [](const Ref<AudioSource>& ref) { return !ref || !ref->Sounding(); });

    ListenerState listener{.volume = AudioListener::Volume(), .paused = AudioListener::Paused()};
    if (AudioListener* ears = AudioListener::Current(GetWorld())) {
        listener.position = ears->GetTransform().Position();
        listener.rotation = ears->GetTransform().Rotation();
    }
    UpdateOcclusion(listener.position, unscaledDt);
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
