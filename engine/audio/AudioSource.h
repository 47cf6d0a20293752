#pragma once
// A sound emitter on an object. Commands go to the live audio system's output; playback
// time advances there at the end of each frame, in real time scaled by the pitch, and the
// output hears where the object is and how loud it is now, every frame.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

#include <cstdint>
#include <string>
#include <vector>
#include <utility>

namespace engine {

// Which volume setting a source answers to, beside the master volume.
enum class AudioBus { Effects, Voice, Music };

template <>
struct EnumNames<AudioBus> {
    static constexpr std::pair<const char*, AudioBus> values[] = {
        {"Effects", AudioBus::Effects}, {"Voice", AudioBus::Voice}, {"Music", AudioBus::Music}};
};

class AudioSource : public Component {
public:
    AudioSource();

    ClipRef clip;
    float volume = 1;  // 0..1
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = true;  // plays whenever the source becomes enabled
    bool mute = false;
    float spatialBlend = 0;  // 0 flat (the same wherever it is), 1 fully placed in the world
    int priority = 128;       // 0 most important .. 256 least: who keeps a voice when all are busy
    float minDistance = 1;    // full volume up to here, then falling with distance
    float maxDistance = 500;  // no quieter beyond here
    // Layers whose colliders muffle the source when they stand between it and the listener
    // (walls, closed doors); none: never muffled. Fully behind one it plays through a
    // low-pass at these gains (overall, and of the high frequencies).
    std::vector<std::string> occlusionMask;
    float occludedGain = 0.55f;
    float occludedGainHF = 0.1f;

    // How the audio system hears the source now (kept up to date while it sounds; shown in
    // scene dumps): 0 in the clear .. 1 wholly behind an obstacle, eased so it never
    // clicks, and the low-pass that gives.
    float occlusion = 0;
    float lowPassGain = 1;
    float lowPassGainHF = 1;
    AudioBus bus = AudioBus::Effects;
    // What the captions say while this source plays and can be heard ("[the bell rings]");
    // empty for sounds that do not matter to play.
    std::string caption;

    // Plays the clip from the start. Refused (with a warning) without a clip or while the
    // source is not active and enabled.
    void Play();
    // Stops the clip and any one-shots.
    void Stop();
    void Pause();
    void UnPause();
    // Plays another clip over whatever plays, at volume * volumeScale.
    void PlayOneShot(const ClipRef& oneShot, float volumeScale = 1);
    // The clip (not one-shots) is playing: a looping clip until stopped, a one-off until
    // its length has played, not counting time while paused or the listener is paused.
    bool IsPlaying() const { return state_ == State::Playing; }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<AudioSource>& t) {
        t.Field("clip", &AudioSource::clip)
            .Field("volume", &AudioSource::volume)
            .Field("pitch", &AudioSource::pitch)
            .Field("loop", &AudioSource::loop)
            .Field("playOnAwake", &AudioSource::playOnAwake)
            .Field("mute", &AudioSource::mute)
            .Field("spatialBlend", &AudioSource::spatialBlend)
            .Field("priority", &AudioSource::priority)
            .Field("minDistance", &AudioSource::minDistance)
            .Field("maxDistance", &AudioSource::maxDistance)
            .Field("occlusionMask", &AudioSource::occlusionMask)
            .Field("occludedGain", &AudioSource::occludedGain)
            .Field("occludedGainHF", &AudioSource::occludedGainHF)
            .Field("occlusion", &AudioSource::occlusion)
            .Field("lowPassGain", &AudioSource::lowPassGain)
            .Field("lowPassGainHF", &AudioSource::lowPassGainHF)
            .Field("bus", &AudioSource::bus)
            .Field("caption", &AudioSource::caption);
        t.Operation("Play", &AudioSource::Play)
            .Operation("Stop", &AudioSource::Stop)
            .Operation("Pause", &AudioSource::Pause)
            .Operation("UnPause", &AudioSource::UnPause);
    }

private:
    friend class AudioSystem;
    enum class State { Stopped, Playing, Paused };

    bool CanStart(const ClipRef& c, const char* what) const;
    // Brings playback up to `realTime`.
    void Advance(double realTime, bool listenerPaused);
    void CatchUp();
    bool Sounding() const { return state_ != State::Stopped || oneShotsLeft_ > 0; }
    void Emit(AudioEventKind kind, const ClipRef& c, float baseVolume, float volumeScale = 1);
    SourceState CurrentState() const;

    // Moves `occlusion` toward the share of occlusion rays blocked, at once when `snap`.
    void SetOcclusion(float blocked, float dt, bool snap);

    std::uint64_t id_;
    State state_ = State::Stopped;
    double played_ = 0;        // seconds into the clip
    double oneShotsLeft_ = 0;  // seconds until the last one-shot ends
    double clock_ = 0;         // real time playback was last brought up to
    float blocked_ = 0;        // share of the occlusion rays blocked at the last test
    bool occlusionTested_ = false;  // since it last began to sound
};

}  // namespace engine
