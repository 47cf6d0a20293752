#include "engine/audio/AudioClip.h"

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/scene/Assets.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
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

std::uint32_t LittleEndian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Length from the RIFF header alone: the format chunk and the size of the data chunk.
std::optional<float> WaveLength(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 12> riff{};
    if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size()) ||
        std::string_view(reinterpret_cast<const char*>(riff.data()), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<const char*>(riff.data() + 8), 4) != "WAVE") {
        error = "not a RIFF/WAVE file";
        return std::nullopt;
    }
    std::uint32_t rate = 0, channels = 0, bits = 0;
    std::optional<std::uint32_t> dataBytes;
    std::array<unsigned char, 8> chunk{};
    while (in.read(reinterpret_cast<char*>(chunk.data()), chunk.size())) {
        const std::string_view id(reinterpret_cast<const char*>(chunk.data()), 4);
        const std::uint32_t size = LittleEndian(chunk.data() + 4, 4);
        if (id == "fmt ") {
            std::array<unsigned char, 16> fmt{};
            if (size < fmt.size() || !in.read(reinterpret_cast<char*>(fmt.data()), fmt.size())) break;
            channels = LittleEndian(fmt.data() + 2, 2);
            rate = LittleEndian(fmt.data() + 4, 4);
            bits = LittleEndian(fmt.data() + 14, 2);
            in.seekg(size - fmt.size() + (size & 1), std::ios::cur);
        } else if (id == "data") {
            // Streaming writers leave the size at its maximum; trust only what the file holds.
            const auto at = in.tellg();
            in.seekg(0, std::ios::end);
            dataBytes = static_cast<std::uint32_t>(std::min<std::streamoff>(size, in.tellg() - at));
            break;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);  // chunks are padded to even sizes
        }
    }
    if (rate == 0 || channels == 0 || bits == 0) {
        error = "no valid format chunk";
        return std::nullopt;
    }
    if (!dataBytes) {
        error = "no data chunk";
        return std::nullopt;
    }
    const double bytesPerSecond = double(rate) * channels * ((bits + 7) / 8);
    return static_cast<float>(*dataBytes / bytesPerSecond);
}

ClipRef ReadWave(const std::string& name, const std::string& path) {
    std::string error;
    auto length = WaveLength(path, error);
    if (!length) {
        Log::Error("Sound {}: {}", path, error);
        return nullptr;
    }
    return std::make_shared<const AudioClip>(AudioClip{name, *length, path, nullptr});
}

ClipRef ReadGenerated(const std::string& name, const std::string& path) {
    std::string error;
    auto text = Files::ReadAll(path, &error);
    if (!text) {
        Log::Error("Sound {}: {}", path, error);
        return nullptr;
    }
    Json j = Json::parse(*text, nullptr, false);
    if (!j.is_object() || !j.contains("length") || !j["length"].is_number() || j["length"].get<double>() <= 0) {
        Log::Error("Sound {}: expected an object with \"length\" in seconds (above 0)", path);
        return nullptr;
    }
    const float length = j["length"].get<float>();
    return std::make_shared<const AudioClip>(AudioClip{name, length, path, std::move(j)});
}

}  // namespace

ClipRef AudioClips::Load(const std::string& name) {
    ClipStore& store = Store();
    if (auto it = store.loaded.find(name); it != store.loaded.end()) return it->second;
    const std::string base = Files::Join(SoundsFolder(), name);
    ClipRef clip;
    if (Files::Exists(base + ".wav")) clip = ReadWave(name, base + ".wav");
    else if (Files::Exists(base + ".json")) clip = ReadGenerated(name, base + ".json");
    // Only found clips are kept, so a sound added later is still found.
    if (clip) store.loaded.emplace(name, clip);
    return clip;
}

void AudioClips::SetRoot(std::string root) {
    Store().root = std::move(root);
    Store().loaded.clear();
}

Json Codec<ClipRef>::Write(const ClipRef& clip, WriteContext&) { return clip ? Json(clip->name) : Json(nullptr); }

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
