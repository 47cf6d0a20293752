/*
 * Finds sounds by name and keeps them in one process-wide store, so callers asking for the same
 * name share a clip. AudioClips::Load looks in the store, then tries a recording, then a generated
 * sound; both readers end in 16-bit samples held in memory and give null on failure. The codec
 * writes just the name and goes back through Load when reading.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/Synth.h"
#include "engine/audio/WaveFile.h"

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/scene/Assets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>

namespace engine {

namespace {

struct ClipStore {
    std::string root;  // empty: the game's assets folder
    std::map<std::string, ClipRef, std::less<>> loaded;
};

ClipStore& Store() {
    static ClipStore store;
    return store;
}

std::string SoundsFolder() {
    const std::string& root = Store().root;
    return Files::Join(root.empty() ? Assets::Root() : root, "sounds");
}

// Larger than any sound the game ships; a bigger file is a mistake, not a sound.
constexpr std::uintmax_t kMaxWaveBytes = 64u << 20;

ClipRef ReadWave(const std::string& name, const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // A file of exactly the limit passes. If the size cannot be had, reading goes on and the fault
    // is left to ReadAll.
    if (!ec && size > kMaxWaveBytes) {
        Log::Error("Sound {}: file too large ({} bytes)", path, size);
        return nullptr;
    }
    std::string error;
    auto bytes = Files::ReadAll(path, &error);
    std::optional<PcmSound> pcm;
    if (bytes) pcm = DecodeWave(*bytes, error);
    if (!pcm) {
        Log::Error("Sound {}: {}", path, error);
        return nullptr;
    }
    // Taken while the samples are still in pcm, since the return below moves them out.
    const float length = pcm->Length();
    const int rate = pcm->sampleRate, channels = pcm->channels;
    return std::make_shared<const AudioClip>(AudioClip{name, length, path, nullptr, rate, channels, std::move(pcm->samples)});
}

ClipRef ReadGenerated(const std::string& name, const std::string& path) {
    std::string error;
    auto text = Files::ReadAll(path, &error);
    if (!text) {
        Log::Error("Sound {}: {}", path, error);
        return nullptr;
    }
    ReadPlace at(path);
    std::optional<Json> j = ParseJson(*text, at);
    if (!j) return nullptr;
    auto sound = Synthesize(*j, error);
    if (!sound) {
        Log::Error("Sound {}: {}", path, error);
        return nullptr;
    }
    float length = 0;
    ReadMember(*j, "length", length, at);  // checked by the generator
    std::vector<std::int16_t> samples(sound->samples.size());
    // Clamping comes first because a value beyond 1 would not fit 16 bits after scaling. 1.2 gives
    // 32767, -1 gives -32767, and 0.5 gives 16383.5, rounded to 16384.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(sound->samples[i], -1.0f, 1.0f) * 32767.0f));
    return std::make_shared<const AudioClip>(AudioClip{name, length, path, std::move(*j), sound->sampleRate, 1, std::move(samples)});
}

}  // namespace

ClipRef AudioClips::Load(const std::string& name) {
    ClipStore& store = Store();
    if (auto it = store.loaded.find(name); it != store.loaded.end()) return it->second;
    // The name becomes part of a path, so it is tested before any file is looked for.
    if (!Assets::IsPlainName(name)) return nullptr;  // the caller reports the clip as missing
    const std::string base = Files::Join(SoundsFolder(), name);
    ClipRef clip;
    // A .wav hides a .json of the same name, even when the .wav then fails to load.
    if (Files::Exists(base + ".wav")) clip = ReadWave(name, base + ".wav");
    else if (Files::Exists(base + ".json")) clip = ReadGenerated(name, base + ".json");
    // Only found clips are kept, so a sound added later is still found.
    if (clip) store.loaded.emplace(name, clip);
    return clip;
}

// Clips still held elsewhere live on through their shared pointers; loading the same name
// afterwards makes a new, separate clip.
void AudioClips::SetRoot(std::string root) {
    Store().root = std::move(root);
    Store().loaded.clear();
}

Json Codec<ClipRef>::Write(const ClipRef& clip, WriteContext&) { return clip ? Json(clip->name) : Json(nullptr); }

// A wrong type or an unknown name leaves `clip` as it was; only null clears it.
void Codec<ClipRef>::Read(const Json& j, ClipRef& clip, ReadContext& r) {
    if (j.is_null()) {
        clip = nullptr;
    } else if (!j.is_string()) {
        r.Fail("expected a sound name or null");
    } else if (ClipRef found = AudioClips::Load(j.get<std::string>())) {
        clip = std::move(found);
    } else {
        r.Fail("unknown sound \"" + j.get<std::string>() + "\"");
    }
}

}  // namespace engine
