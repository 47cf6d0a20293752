#pragma once
// Reading RIFF/WAVE recordings: integer PCM, 8 or 16 bits, mono or stereo. Anything
// else (other encodings, cut-short or inconsistent files) is refused with a reason,
// never half-read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct PcmSound {
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;  // interleaved; 8-bit data is widened to 16 bits

    std::size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
    float Length() const { return sampleRate > 0 ? static_cast<float>(double(Frames()) / sampleRate) : 0.0f; }
};

// The samples of a whole wave file held in memory, or nullopt with `error` set.
std::optional<PcmSound> DecodeWave(std::string_view bytes, std::string& error);

}  // namespace engine
