#pragma once
// Sound through OpenAL Soft: a pool of voices (AL sources) played in 3D around the listener.
//
// Commands are queued as they arrive and carried out in Update at the end of the frame,
// when the listener's pose and every source's position are known, so a sound never
// starts at a stale place. Each AudioSource has one main voice (Play restarts it); each
// one-shot takes a voice of its own. When every voice is busy, the least important
// (highest priority number), then oldest, voice gives way; a new sound less important
// than everything playing is dropped.
//
// Placement: the offset to the listener is turned into the listener's frame here (the
// game's X right, Y up, Z forward) and handed to OpenAL as a listener-relative direction;
// loudness falls with distance as minDistance / distance, capped at maxDistance (our own
// curve, applied as gain, so a half-flat source can blend the two). A flat source
// (spatialBlend 0) is spread evenly at full volume wherever it is.
#include "engine/audio/AudioOutput.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class OpenALOutput : public AudioOutput {
public:
    static constexpr int kDefaultVoices = 32;

    // The system's default sound device; nullptr with the reason in `error` if none opens.
    static std::unique_ptr<OpenALOutput> OpenDevice(std::string* error = nullptr, int voices = kDefaultVoices);
    // A device that mixes only when asked (RenderStereo), at `rate` frames a second, in
    // plain stereo: for tests that listen to what would be played.
    static std::unique_ptr<OpenALOutput> OpenLoopback(int rate = 44100, int voices = kDefaultVoices,
                                                      std::string* error = nullptr);
    ~OpenALOutput() override;
    OpenALOutput(const OpenALOutput&) = delete;
    OpenALOutput& operator=(const OpenALOutput&) = delete;

    void Submit(const AudioEvent& event) override;
    void Update(const ListenerState& listener, const std::vector<SourceState>& sources) override;
    void Suspend(bool suspended) override;

    // Loopback devices only: the next `frames` frames, interleaved left and right.
    std::vector<float> RenderStereo(int frames);

    int VoicesInUse() const;
    const std::string& DeviceName() const;

private:
    struct Impl;
    explicit OpenALOutput(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
