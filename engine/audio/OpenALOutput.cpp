#include "engine/audio/OpenALOutput.h"

#include "engine/platform/Log.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_map>

namespace engine {

namespace {

struct Voice {
    ALuint al = 0;
    ALuint filter = 0;  // its direct-path low-pass (occlusion), 0 without EFX
    bool inUse = false;
    std::uint64_t owner = 0;
    bool oneShot = false;
    bool started = false;  // alSourcePlay has been issued since it was set up
    bool held = false;     // paused by its own source
    std::uint64_t order = 0;
    int priority = 128;
    float scale = 1;  // a one-shot's own volume scale
    SourceState state;
    ClipRef clip;  // keeps the samples alive while they play
};

// OpenAL Soft logs every backend that fails to open, and ALSA (which it loads for its
// backend) prints its configuration errors: on a machine without a sound card that is a
// screenful on the terminal before the game has said a word. The game says once that it
// runs silent instead. A log level the user sets for OpenAL is kept.
void QuietLibraryLogs() {
    setenv("ALSOFT_LOGLEVEL", "0", 0);  // read once, at OpenAL's first call
}

void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA's messages are dropped while the device is probed, and only then.
struct QuietAlsa {
    QuietAlsa() { snd_lib_error_set_handler(DropAlsaMessage); }
    ~QuietAlsa() { snd_lib_error_set_handler(nullptr); }
};

}  // namespace

struct OpenALOutput::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    bool canPauseDevice = false;
    bool canCheckConnected = false;
    bool hasFilters = false;  // ALC_EXT_EFX
    bool lost = false;
    std::size_t maxVoices = kDefaultVoices;
    std::string name;
    std::vector<Voice> voices;
    std::map<const AudioClip*, std::pair<ClipRef, ALuint>> buffers;
    std::vector<AudioEvent> pending;
    ListenerState listener;
    bool suspended = false;
    std::uint64_t order = 0;

    ~Impl() {
        if (context) {
            MakeCurrent();
            for (Voice& v : voices) {
                alSourceStop(v.al);
                alSourcei(v.al, AL_BUFFER, 0);
                alDeleteSources(1, &v.al);
                if (v.filter) alDeleteFilters(1, &v.filter);
            }
            for (auto& [clip, entry] : buffers)
                if (entry.second) alDeleteBuffers(1, &entry.second);
            if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    // Several outputs may exist at once (tests); every call goes to this one's context.
    void MakeCurrent() {
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    ALuint BufferFor(const ClipRef& clip) {
        if (!clip || clip->samples.empty() || clip->sampleRate <= 0 || (clip->channels != 1 && clip->channels != 2)) return 0;
        if (auto it = buffers.find(clip.get()); it != buffers.end()) return it->second.second;
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (alGetError() == AL_NO_ERROR) {
            alBufferData(buffer, clip->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, clip->samples.data(),
                         static_cast<ALsizei>(clip->samples.size() * sizeof(std::int16_t)), clip->sampleRate);
            if (alGetError() != AL_NO_ERROR) {
                alDeleteBuffers(1, &buffer);
                buffer = 0;
            }
        } else {
            buffer = 0;
        }
        if (!buffer) Log::Error("Sound {}: the sound device refused its samples", clip->name);
        buffers.emplace(clip.get(), std::make_pair(clip, buffer));  // a refused clip is not retried
        return buffer;
    }

    void Release(Voice& v) {
        alSourceStop(v.al);
        alSourcei(v.al, AL_BUFFER, 0);
        v.inUse = false;
        v.started = false;
        v.held = false;
        v.clip = nullptr;
    }

    ALuint MakeLowPass() {
        if (!hasFilters) return 0;
        alGetError();
        ALuint filter = 0;
        alGenFilters(1, &filter);
        if (alGetError() != AL_NO_ERROR) return 0;
        alFilteri(filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteFilters(1, &filter);
            return 0;
        }
        return filter;
    }

    Voice* Allocate(int priority) {
        for (Voice& v : voices)
            if (!v.inUse) return &v;
        if (voices.size() < maxVoices) {
            alGetError();
            ALuint al = 0;
            alGenSources(1, &al);
            if (alGetError() == AL_NO_ERROR) {
                // Placement is ours (see Place): OpenAL only pans by direction.
                alSourcei(al, AL_SOURCE_RELATIVE, AL_TRUE);
                alSourcef(al, AL_ROLLOFF_FACTOR, 0);
                Voice fresh;
                fresh.al = al;
                fresh.filter = MakeLowPass();
                voices.push_back(std::move(fresh));
                return &voices.back();
            }
            maxVoices = voices.size();  // the device has no more
        }
        Voice* victim = nullptr;
        for (Voice& v : voices)
            if (!victim || v.priority > victim->priority || (v.priority == victim->priority && v.order < victim->order)) victim = &v;
        if (!victim || victim->priority < priority) return nullptr;
        Release(*victim);
        return victim;
    }

    void Start(Voice& v, const AudioEvent& e, bool oneShot) {
        const ALuint buffer = BufferFor(e.sound);
        if (!buffer) return;  // a clip without samples makes no sound
        v.inUse = true;
        v.owner = e.source;
        v.oneShot = oneShot;
        v.started = false;
        v.held = false;
        v.order = ++order;
        v.priority = e.priority;
        v.scale = oneShot ? std::max(0.0f, e.volumeScale) : 1.0f;
        v.clip = e.sound;
        v.state = SourceState{
            .source = e.source,
            .position = e.position,
            .volume = oneShot ? (v.scale > 0 ? std::min(1.0f, e.volume / v.scale) : 0.0f) : e.volume,
            .mute = e.mute,
            .pitch = e.pitch,
            .loop = e.loop,
            .spatialBlend = e.spatialBlend,
            .minDistance = e.minDistance,
            .maxDistance = e.maxDistance,
            .lowPassGain = e.lowPassGain,
            .lowPassGainHF = e.lowPassGainHF,
            .mix = e.mix,
        };
        alSourcei(v.al, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(v.al, AL_LOOPING, !oneShot && e.loop ? AL_TRUE : AL_FALSE);
    }

    void Apply(const AudioEvent& e) {
        switch (e.kind) {
            case AudioEventKind::Play: {
                auto it = std::find_if(voices.begin(), voices.end(),
                                       [&](const Voice& v) { return v.inUse && !v.oneShot && v.owner == e.source; });
                Voice* v = nullptr;
                if (it != voices.end()) {
                    Release(*it);  // Play starts the clip over on the same voice
                    v = &*it;
                } else {
                    v = Allocate(e.priority);
                }
                if (v) Start(*v, e, false);
                break;
            }
            case AudioEventKind::OneShot: {
                // A one-shot on a paused source waits with it, as the source's own clock does.
                const bool held = std::any_of(voices.begin(), voices.end(),
                                              [&](const Voice& v) { return v.inUse && v.owner == e.source && v.held; });
                if (Voice* v = Allocate(e.priority)) {
                    Start(*v, e, true);
                    v->held = held;
                }
                break;
            }
            case AudioEventKind::Stop:
                for (Voice& v : voices)
                    if (v.inUse && v.owner == e.source) Release(v);
                break;
            case AudioEventKind::Pause:
            case AudioEventKind::UnPause:
                for (Voice& v : voices)
                    if (v.inUse && v.owner == e.source) v.held = e.kind == AudioEventKind::Pause;
                break;
        }
    }

    void Place(Voice& v) {
        const SourceState& s = v.state;
        const Vec3 offset = glm::inverse(listener.rotation) * (s.position - listener.position);
        const float d = glm::length(offset);
        const Vec3 dir = d > 1e-4f ? offset / d : Math::Forward;
        const float blend = Math::Clamp01(s.spatialBlend);
        // A half-placed sound comes from between straight ahead and where it is.
        Vec3 aim = (1 - blend) * Math::Forward + blend * dir;
        aim = glm::length(aim) < 1e-3f ? Math::Up : glm::normalize(aim);
        const float minD = std::max(s.minDistance, 1e-3f);
        const float maxD = std::max(s.maxDistance, minD);
        const float falloff = d <= minD ? 1.0f : minD / std::min(d, maxD);
        const float gain = s.mute ? 0.0f : Math::Clamp01(Math::Clamp01(s.volume) * v.scale * Math::Clamp01(s.mix)) * ((1 - blend) + blend * falloff);
        // OpenAL is right-handed with the listener looking down -Z; the game looks down +Z.
        // A wholly flat sound sits at the listener itself, which OpenAL spreads evenly.
        if (blend <= 0) alSource3f(v.al, AL_POSITION, 0, 0, 0);
        else alSource3f(v.al, AL_POSITION, aim.x, aim.y, -aim.z);
        alSourcef(v.al, AL_GAIN, gain);
        if (v.filter) {
            // Muffled behind a wall: the direct path loses its highs (and some of its level).
            alFilterf(v.filter, AL_LOWPASS_GAIN, Math::Clamp01(s.lowPassGain));
            alFilterf(v.filter, AL_LOWPASS_GAINHF, Math::Clamp01(s.lowPassGainHF));
            alSourcei(v.al, AL_DIRECT_FILTER, static_cast<ALint>(v.filter));
        }
        alSourcef(v.al, AL_PITCH, std::clamp(std::abs(s.pitch), 0.001f, 8.0f));
        if (!v.oneShot) alSourcei(v.al, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    }

    void ApplyPlayStates() {
        const bool allHeld = listener.paused || suspended;
        for (Voice& v : voices) {
            if (!v.inUse) continue;
            ALint state = AL_INITIAL;
            alGetSourcei(v.al, AL_SOURCE_STATE, &state);
            if (!allHeld && !v.held) {
                if (!v.started || state == AL_PAUSED) {
                    alSourcePlay(v.al);
                    v.started = true;
                }
            } else if (state == AL_PLAYING) {
                alSourcePause(v.al);
            }
        }
    }

    // A device that goes away (headset unplugged) stops every voice; say so once.
    void CheckConnected() {
        if (!canCheckConnected || lost) return;
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
        if (connected == ALC_TRUE) return;
        lost = true;
        Log::Warning("Sound device '{}' was lost: the game goes on without sound", name);
    }

    void ReapFinished() {
        for (Voice& v : voices) {
            if (!v.inUse || !v.started) continue;
            ALint state = AL_INITIAL;
            alGetSourcei(v.al, AL_SOURCE_STATE, &state);
            if (state == AL_STOPPED) Release(v);
        }
    }
};

OpenALOutput::OpenALOutput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    impl_->MakeCurrent();
    alDistanceModel(AL_NONE);  // distance is handled in Place
    impl_->canPauseDevice = alcIsExtensionPresent(impl_->device, "ALC_SOFT_pause_device") == ALC_TRUE;
    impl_->canCheckConnected = alcIsExtensionPresent(impl_->device, "ALC_EXT_disconnect") == ALC_TRUE;
    impl_->hasFilters = alcIsExtensionPresent(impl_->device, "ALC_EXT_EFX") == ALC_TRUE;
    impl_->voices.reserve(impl_->maxVoices);
}

OpenALOutput::~OpenALOutput() = default;

std::unique_ptr<OpenALOutput> OpenALOutput::OpenDevice(std::string* error, int voices) {
    auto impl = std::make_unique<Impl>();
    impl->maxVoices = static_cast<std::size_t>(std::max(1, voices));
    QuietLibraryLogs();
    {
        QuietAlsa quiet;
        impl->device = alcOpenDevice(nullptr);
    }
    if (!impl->device) {
        if (error) *error = "no sound device could be opened";
        return nullptr;
    }
    impl->context = alcCreateContext(impl->device, nullptr);
    if (!impl->context) {
        if (error) *error = "the sound device refused to start";
        return nullptr;
    }
    if (const ALCchar* n = alcGetString(impl->device, ALC_DEVICE_SPECIFIER)) impl->name = n;
    return std::unique_ptr<OpenALOutput>(new OpenALOutput(std::move(impl)));
}

std::unique_ptr<OpenALOutput> OpenALOutput::OpenLoopback(int rate, int voices, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return nullptr;
    };
    QuietLibraryLogs();
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) return fail("OpenAL has no loopback devices");
    auto impl = std::make_unique<Impl>();
    impl->maxVoices = static_cast<std::size_t>(std::max(1, voices));
    impl->loopback = true;
    impl->device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!impl->device) return fail("the loopback device could not be opened");
    if (alcIsRenderFormatSupportedSOFT(impl->device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE)
        return fail("the loopback device cannot mix stereo floats at that rate");
    std::vector<ALCint> attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, rate};
    // Plain panning: head-related filtering would colour what the tests measure.
    if (alcIsExtensionPresent(impl->device, "ALC_SOFT_HRTF") == ALC_TRUE) attrs.insert(attrs.end(), {ALC_HRTF_SOFT, ALC_FALSE});
    attrs.push_back(0);
    impl->context = alcCreateContext(impl->device, attrs.data());
    if (!impl->context) return fail("the loopback device refused to start");
    impl->name = "loopback";
    return std::unique_ptr<OpenALOutput>(new OpenALOutput(std::move(impl)));
}

void OpenALOutput::Submit(const AudioEvent& event) { impl_->pending.push_back(event); }

void OpenALOutput::Update(const ListenerState& listener, const std::vector<SourceState>& sources) {
    Impl& m = *impl_;
    m.MakeCurrent();
    m.listener = listener;
    m.CheckConnected();
    m.ReapFinished();
    for (const AudioEvent& e : m.pending) m.Apply(e);
    m.pending.clear();

    std::unordered_map<std::uint64_t, const SourceState*> live;
    for (const SourceState& s : sources) live.emplace(s.source, &s);
    for (Voice& v : m.voices) {
        if (!v.inUse) continue;
        if (auto it = live.find(v.owner); it != live.end()) {
            v.state = *it->second;
        } else if (!v.oneShot && v.state.loop) {
            m.Release(v);  // a loop whose source is gone would never end
            continue;
        }
        m.Place(v);
    }
    alListenerf(AL_GAIN, Math::Clamp01(listener.volume));
    m.ApplyPlayStates();
}

void OpenALOutput::Suspend(bool suspended) {
    Impl& m = *impl_;
    if (m.suspended == suspended) return;
    m.MakeCurrent();
    m.suspended = suspended;
    m.ApplyPlayStates();
    // A real device also stops mixing, so an unfocused game costs no audio work.
    if (m.canPauseDevice && !m.loopback) {
        if (suspended) alcDevicePauseSOFT(m.device);
        else alcDeviceResumeSOFT(m.device);
    }
}

std::vector<float> OpenALOutput::RenderStereo(int frames) {
    if (!impl_->loopback || frames <= 0) return {};
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    alcRenderSamplesSOFT(impl_->device, out.data(), frames);
    return out;
}

int OpenALOutput::VoicesInUse() const {
    return static_cast<int>(std::count_if(impl_->voices.begin(), impl_->voices.end(), [](const Voice& v) { return v.inUse; }));
}

const std::string& OpenALOutput::DeviceName() const { return impl_->name; }

}  // namespace engine
