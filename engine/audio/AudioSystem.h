#pragma once
// The sound service of the frame: owns the output and advances the playing sources.
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

#include <memory>
#include <vector>

namespace engine {

class AudioSystem : public System {
public:
    // Records every command unless given a device output.
    explicit AudioSystem(std::unique_ptr<AudioOutput> output = std::make_unique<RecordingAudioOutput>());
    ~AudioSystem() override;

    // The one sources talk to: the most recently made one, until it is destroyed.
    static AudioSystem* Active();

    AudioOutput& Output() { return *output_; }

    // The whole game is suspended (window in the background) or resumes. Unlike the
    // listener's pause this is not the game's own state: the main loop calls it when focus
    // goes and comes back, and it goes straight to the output device.
    void SetSuspended(bool suspended);
    bool Suspended() const { return suspended_; }

    void EndFrame(float unscaledDt) override;

private:
    friend class AudioSource;
    void Track(AudioSource& source);

    std::unique_ptr<AudioOutput> output_;
    std::vector<Ref<AudioSource>> sounding_;
    bool suspended_ = false;
};

}  // namespace engine
