#pragma once
// The sound service of the frame: owns the output, advances the playing sources and, at
// the end of every frame, tells the output where the listener is and how each sounding
// source stands (so a device follows moving objects).
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A caption line for a sound that can be heard now, and where it comes from as the
// listener hears it.
struct Caption {
    std::string text;
    std::string direction;  // "ahead", "behind", "left", "right", "above", "below", or "" for a flat sound
    std::string object;     // the source's object
    float loudness = 0;     // what reaches the listener, 0..1
};

class AudioSystem : public System {
public:
    // A sounding source with an occlusion mask is tested against the listener this often,
    // by rays this far apart at its end.
    static constexpr int kOcclusionEveryFrames = 3;
    static constexpr float kOcclusionSpread = 0.2f;

    // Records every command unless given a device output (see MakeAudioOutput).
    explicit AudioSystem(std::unique_ptr<AudioOutput> output = std::make_unique<RecordingAudioOutput>());
    ~AudioSystem() override;

    // The one the sources of `world` talk to, or nullptr.
    static AudioSystem* Of(const World& world) { return world.GetSystem<AudioSystem>(); }

    AudioOutput& Output() { return *output_; }

    // The window lost (true) or regained (false) focus: all sound holds where it is, at
    // once, without touching the game's own listener pause. Takes effect immediately, so
    // it may be called between frames or while no frames run.
    void SetSuspended(bool suspended);
    // Suspended by the window or because the world is held (a full-screen advert).
    bool Suspended() const { return suspended_; }
    void HeldChanged(bool held) override;

    // Sound is held: the listener is paused or this system is suspended.
    bool Held() const;

    void EndFrame(float unscaledDt) override;

    // The player's volumes, each 0..1 (clamped): every source sounds at master times its bus.
    void SetMasterVolume(float volume);
    void SetBusVolume(AudioBus bus, float volume);
    float Mix(AudioBus bus) const;

    // The captioned sources that play now and reach the listener, loudest first. Empty while
    // sound is held.
    std::vector<Caption> Captions() const;

private:
    friend class AudioSource;
    void Track(AudioSource& source);
    void AdvanceAll();
    void ApplySuspension(bool unfocused, bool worldHeld);
    // Share (0, 1/3, 2/3, 1) of the rays from the ears to the source that its mask's colliders block.
    float Blocked(const AudioSource& source, const Vec3& ears) const;
    void UpdateOcclusion(const Vec3& ears, float dt);

    std::unique_ptr<AudioOutput> output_;
    std::vector<Ref<AudioSource>> sounding_;
    bool suspended_ = false;  // either of the two below
    bool unfocused_ = false;
    bool worldHeld_ = false;
    std::uint64_t frame_ = 0;
    float master_ = 1;
    std::array<float, 3> buses_{1, 1, 1};  // by AudioBus
};

}  // namespace engine
