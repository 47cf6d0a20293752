/*
 * Tracks how far a source's clip and one-shots have played, and sends its commands to the audio
 * system's output. The public commands share one order: bring the clock up to date, change the
 * state, then Emit. Advance does the timekeeping by itself, so a clip that runs out becomes
 * Stopped without a Stop command being sent.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Starts at 1, so 0, the default in AudioEvent, belongs to no source.
std::uint64_t g_nextSourceId = 1;
}

AudioSource::AudioSource() : id_(g_nextSourceId++) {}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

bool AudioSource::CanStart(const ClipRef& c, const char* what) const {
    if (!c) {
        Log::Warning("{} on '{}': no clip", what, Name());
        return false;
    }
    if (!IsActiveAndEnabled()) {
        Log::Warning("{} on '{}': the source is not active and enabled", what, Name());
        return false;
    }
    return true;
}

void AudioSource::Play() {
    if (!CanStart(clip, "Play")) return;
    CatchUp();
    state_ = State::Playing;
    played_ = 0;
    Emit(AudioEventKind::Play, clip, volume);
}

void AudioSource::PlayOneShot(const ClipRef& oneShot, float volumeScale) {
    if (!CanStart(oneShot, "PlayOneShot")) return;
    CatchUp();
    // One number covers all overlapping one-shots, namely the longest time left: with 2 seconds to
    // go, adding a half-second sound leaves it at 2.
    oneShotsLeft_ = std::max(oneShotsLeft_, static_cast<double>(oneShot->length));
    Emit(AudioEventKind::OneShot, oneShot, volume * volumeScale, volumeScale);
}

void AudioSource::Stop() {
    // Catching up may find that everything has already run out, and then no Stop is sent.
    CatchUp();
    if (!Sounding()) return;
    state_ = State::Stopped;
    played_ = 0;
    oneShotsLeft_ = 0;
    Emit(AudioEventKind::Stop, clip, volume);
}

void AudioSource::Pause() {
    CatchUp();
    // A source with only one-shots sounding is not Playing, so pausing it does nothing.
    if (state_ != State::Playing) return;
    state_ = State::Paused;
    Emit(AudioEventKind::Pause, clip, volume);
}

void AudioSource::UnPause() {
    CatchUp();
    if (state_ != State::Paused) return;
    state_ = State::Playing;
    Emit(AudioEventKind::UnPause, clip, volume);
}

// Playback is brought up to date before every change, so the time played so far counts
// under the old state.
void AudioSource::CatchUp() {
    const AudioSystem* system = AudioSystem::Of(GetWorld());
    Advance(Time().realTime, system ? system->Held() : AudioListener::Paused());
}

void AudioSource::Advance(double realTime, bool listenerPaused) {
    const double step = listenerPaused || state_ == State::Paused ? 0 : (realTime - clock_) * std::abs(pitch);
    // Moved on even while paused; otherwise the whole pause would count as played time on
    // resuming.
    clock_ = realTime;
    if (step <= 0) return;
    oneShotsLeft_ = std::max(0.0, oneShotsLeft_ - step);
    if (state_ != State::Playing || !clip) return;
    played_ += step;
    if (played_ < clip->length) return;
    // A looping clip of zero length is stopped instead, as fmod by zero gives NaN.
    if (loop && clip->length > 0) played_ = std::fmod(played_, static_cast<double>(clip->length));
    else state_ = State::Stopped;
}

void AudioSource::Emit(AudioEventKind kind, const ClipRef& c, float baseVolume, float volumeScale) {
    AudioSystem* system = AudioSystem::Of(GetWorld());
    if (!system) return;
    // Callers set the new state before Emit, so a source that was just stopped is not tracked
    // again.
    if (Sounding()) system->Track(*this);
    // Clamped before the other factors apply: 0.8 with a one-shot scale of 2 is 1.6, cut to 1, and
    // a listener volume and mix of 0.5 each make the effective volume 0.25.
    const float v = Math::Clamp01(baseVolume);
    const float mix = system->Mix(bus);
    system->Output().Submit(AudioEvent{
        .realTime = Time().realTime,
        .source = id_,
        .object = Name(),
        .clip = c ? c->name : std::string(),
        .kind = kind,
        .volume = v,
        .effectiveVolume = mute ? 0 : v * AudioListener::Volume() * mix,
        .pitch = pitch,
        .loop = loop,
        .spatialBlend = Math::Clamp01(spatialBlend),
        .position = GetTransform().Position(),
        .sound = c,
        .volumeScale = volumeScale,
        .mute = mute,
        .priority = std::clamp(priority, 0, 256),
        .minDistance = minDistance,
        .maxDistance = maxDistance,
        .lowPassGain = lowPassGain,
        .lowPassGainHF = lowPassGainHF,
        .mix = mix,
    });
}

// The exponential step makes the result independent of frame rate: two steps of 0.05 seconds land
// where one of 0.1 does. From 0 toward 1, 0.1 seconds brings occlusion to about 0.63, and an
// occludedGain of 0.55 then gives a lowPassGain of about 0.72. A negative dt moves nothing.
void AudioSource::SetOcclusion(float blocked, float dt, bool snap) {
    // Eased over about a tenth of a second: a door swinging shut muffles without a click.
    constexpr float kEaseSeconds = 0.1f;
    blocked_ = Math::Clamp01(blocked);
    occlusion = snap ? blocked_ : occlusion + (blocked_ - occlusion) * (1 - std::exp(-std::max(0.0f, dt) / kEaseSeconds));
    lowPassGain = 1 + (Math::Clamp01(occludedGain) - 1) * occlusion;
    lowPassGainHF = 1 + (Math::Clamp01(occludedGainHF) - 1) * occlusion;
}

// Gives the source's own volume, without any one-shot's scale. Without an audio system the mix
// counts as 1.
SourceState AudioSource::CurrentState() const {
    const AudioSystem* system = AudioSystem::Of(GetWorld());
    return SourceState{
        .source = id_,
        .position = GetTransform().Position(),
        .volume = Math::Clamp01(volume),
        .mute = mute,
        .pitch = pitch,
        .loop = loop,
        .spatialBlend = Math::Clamp01(spatialBlend),
        .minDistance = minDistance,
        .maxDistance = maxDistance,
        .lowPassGain = lowPassGain,
        .lowPassGainHF = lowPassGainHF,
        .mix = system ? system->Mix(bus) : 1,
    };
}

}  // namespace engine
