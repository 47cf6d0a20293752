#pragma once
// Where sound commands go: a device backend, or a recording for headless runs and tests.
// Commands (AudioEvent) arrive as the game issues them; once a frame, after the frame's
// commands, the output also hears where the listener is and how every sounding source
// stands now (position, volume, mute, pitch), so a device can follow moving objects.
#include "engine/audio/AudioClip.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace engine {

enum class AudioEventKind { Play, OneShot, Stop, Pause, UnPause };

struct AudioEvent {
    double realTime = 0;
    std::uint64_t source = 0;  // which AudioSource, unique for the run (a backend's voice key)
    std::string object;        // name of the source's object
    std::string clip;          // the clip played (the source's clip for Stop / Pause / UnPause)
    AudioEventKind kind = AudioEventKind::Play;
    float volume = 0;           // the source's volume (times a one-shot's scale), 0..1
    float effectiveVolume = 0;  // volume * listener volume * mix, 0 when muted
    float pitch = 1;
    bool loop = false;
    float spatialBlend = 0;  // 0 flat, 1 fully positional
    Vec3 position{0, 0, 0};
    ClipRef sound{};          // the clip itself (its samples), null for none
    float volumeScale = 1;    // a one-shot's own scale on top of the source's volume
    bool mute = false;
    int priority = 128;       // 0 most important .. 256 least; decides which voice gives way
    float minDistance = 1;    // no quieter than full volume inside this distance
    float maxDistance = 500;  // no quieter beyond this distance
    float lowPassGain = 1;    // the direct path's low-pass (occlusion): overall gain
    float lowPassGainHF = 1;  // and gain of the high frequencies
    float mix = 1;            // the player's master volume times the source's bus volume, 0..1
};

// The ears: the AudioListener's object (origin and no rotation when there is none).
struct ListenerState {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    float volume = 1;     // AudioListener volume
    bool paused = false;  // AudioListener pause
};

// A sounding source as it stands at the end of the frame.
struct SourceState {
    std::uint64_t source = 0;
    Vec3 position{0, 0, 0};
    float volume = 1;  // 0..1
    bool mute = false;
    float pitch = 1;
    bool loop = false;
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;
    float lowPassGain = 1;
    float lowPassGainHF = 1;
    float mix = 1;  // master times bus volume, 0..1
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void Submit(const AudioEvent& event) = 0;
    // Once a frame, after that frame's commands.
    virtual void Update(const ListenerState& listener, const std::vector<SourceState>& sources) {}
    // Everything falls silent (and holds its place) until resumed, at once: the window
    // has lost focus. Independent of the listener's pause, which the game owns.
    virtual void Suspend(bool suspended) {}
};

// Keeps the most recent commands in order instead of making sound: every headless run
// records, and hours of play would otherwise keep every command (and its clip) alive.
class RecordingAudioOutput : public AudioOutput {
public:
    static constexpr std::size_t kEventsKept = 8192;
    void Submit(const AudioEvent& event) override {
        events_.push_back(event);
        if (events_.size() > kEventsKept) events_.pop_front();
    }
    void Suspend(bool suspended) override {
        suspended_ = suspended;
        ++suspendChanges_;
    }
    // Oldest first; kEventsKept at most.
    const std::deque<AudioEvent>& Events() const { return events_; }
    void Clear() { events_.clear(); }
    bool Suspended() const { return suspended_; }
    int SuspendChanges() const { return suspendChanges_; }

private:
    std::deque<AudioEvent> events_;
    bool suspended_ = false;
    int suspendChanges_ = 0;
};

// Drops everything: a windowed run on a machine without a sound device.
class NullAudioOutput : public AudioOutput {
public:
    void Submit(const AudioEvent&) override {}
};

}  // namespace engine
