#pragma once
// Where sound commands go: a device backend, or a recording for headless runs and tests.
#include "engine/math/Math.h"

#include <cstdint>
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
    float effectiveVolume = 0;  // volume * listener volume, 0 when muted
    float pitch = 1;
    bool loop = false;
    float spatialBlend = 0;  // 0 flat, 1 fully positional
    Vec3 position{0, 0, 0};
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void Submit(const AudioEvent& event) = 0;
    // The game went to the background (the window lost focus) or came back: a device
    // backend pauses and resumes the whole device here, so every voice stops where it is.
    virtual void SetSuspended(bool suspended) {}
};

// Keeps every command in order instead of making sound.
class RecordingAudioOutput : public AudioOutput {
public:
    void Submit(const AudioEvent& event) override { events_.push_back(event); }
    void SetSuspended(bool suspended) override {
        suspended_ = suspended;
        ++suspendChanges_;
    }
    bool Suspended() const { return suspended_; }
    int SuspendChanges() const { return suspendChanges_; }
    const std::vector<AudioEvent>& Events() const { return events_; }
    void Clear() { events_.clear(); }

private:
    std::vector<AudioEvent> events_;
    bool suspended_ = false;
    int suspendChanges_ = 0;
};

}  // namespace engine
