/*
 * Walks the chunks of a wave file in memory until it has both a format and a data chunk, in either
 * order, skipping others by their size. Only then is the format checked against what can be
 * decoded, and the samples are converted to signed 16-bit values in a buffer of their own. Each
 * failure fills `error` and returns at once, so no partial sound gets out.
 */
#include "engine/audio/WaveFile.h"

#include <fmt/format.h>

namespace engine {

namespace {

// Reads a little-endian number of up to 4 bytes, highest byte first: 44 AC 00 00 in hex gives
// 44100. There is no bounds check, so callers must make sure the bytes exist.
std::uint32_t Le(std::string_view b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

struct Format {
    std::uint32_t tag = 0, channels = 0, rate = 0, blockAlign = 0, bits = 0;
};

constexpr std::uint32_t kPcm = 1;
constexpr std::uint32_t kExtensible = 0xFFFE;
// Streaming writers that cannot seek back leave the data size at its maximum.
constexpr std::uint32_t kOpenSize = 0xFFFFFFFF;

}  // namespace

std::optional<PcmSound> DecodeWave(std::string_view bytes, std::string& error) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        error = "not a RIFF/WAVE file";
        return std::nullopt;
    }
    // This local shares its name with the fmt namespace; fmt::format still works below because a
    // name before :: is looked up only among namespaces and types.
    std::optional<Format> fmt;
    std::optional<std::string_view> data;
    std::size_t at = 12;
    // The RIFF size is not trusted: the chunks themselves say where things are.
    while (bytes.size() - at >= 8 && !(fmt && data)) {
        const std::string_view id = bytes.substr(at, 4);
        const std::uint32_t size = Le(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        const std::size_t available = bytes.size() - body;
        if (id == "data") {
            // Tested before the size comparison, which would otherwise reject an open-ended
            // recording as cut short.
            if (size == kOpenSize) {
                data = bytes.substr(body);
            } else if (size > available) {
                error = fmt::format("data chunk cut short ({} of {} bytes)", available, size);
                return std::nullopt;
            } else {
                data = bytes.substr(body, size);
            }
        } else if (size > available) {
            error = fmt::format("'{}' chunk cut short ({} of {} bytes)", id, available, size);
            return std::nullopt;
        } else if (id == "fmt ") {
            // The fields read below end at byte 16; the extensible form needs 40 bytes to hold its
            // whole sub-format GUID.
            if (size < 16) {
                error = "format chunk too small";
                return std::nullopt;
            }
            Format f;
            f.tag = Le(bytes, body, 2);
            f.channels = Le(bytes, body + 2, 2);
            f.rate = Le(bytes, body + 4, 4);
            f.blockAlign = Le(bytes, body + 12, 2);
            f.bits = Le(bytes, body + 14, 2);
            if (f.tag == kExtensible) {
                if (size < 40) {
                    error = "extensible format chunk too small";
                    return std::nullopt;
                }
                f.tag = Le(bytes, body + 24, 2);  // first field of the sub-format GUID
            }
            fmt = f;
        }
        // Leaving here also keeps the open size out of the position sum below.
        if (data && data->size() == bytes.size() - body) break;  // nothing can follow
        at = body + size + (size & 1);  // chunks are padded to even sizes
        // An odd last chunk may lack its padding byte, which puts `at` one past the end.
        if (at > bytes.size()) break;
    }
    if (!fmt) {
        error = "no format chunk";
        return std::nullopt;
    }
    if (!data) {
        error = "no data chunk";
        return std::nullopt;
    }
    const Format& f = *fmt;
    if (f.tag != kPcm) {
        error = fmt::format("unsupported encoding {} (only integer PCM is read)", f.tag);
        return std::nullopt;
    }
    if (f.channels != 1 && f.channels != 2) {
        error = fmt::format("unsupported channel count {}", f.channels);
        return std::nullopt;
    }
    if (f.bits != 8 && f.bits != 16) {
        error = fmt::format("unsupported sample size {} bits", f.bits);
        return std::nullopt;
    }
    if (f.rate < 1000 || f.rate > 384000) {
        error = fmt::format("implausible sample rate {}", f.rate);
        return std::nullopt;
    }
    // Together with the checks above this leaves only block sizes 1, 2 and 4, so the division
    // below cannot be by zero.
    if (f.blockAlign != f.channels * f.bits / 8) {
        error = fmt::format("block size {} does not match {} channels of {} bits", f.blockAlign, f.channels, f.bits);
        return std::nullopt;
    }
    const std::size_t frames = data->size() / f.blockAlign;  // a partial last frame is dropped
    if (frames == 0) {
        error = "no samples";
        return std::nullopt;
    }
    PcmSound pcm;
    pcm.sampleRate = static_cast<int>(f.rate);
    pcm.channels = static_cast<int>(f.channels);
    const std::size_t count = frames * f.channels;
    pcm.samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (f.bits == 8) {
            // 8-bit wave samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0
            // and 255 becomes 32512.
            pcm.samples[i] = static_cast<std::int16_t>((static_cast<int>(static_cast<unsigned char>((*data)[i])) - 128) * 256);
        } else {
            // The cast reinterprets the 16 bits as signed, so 0xFFFF becomes -1.
            pcm.samples[i] = static_cast<std::int16_t>(Le(*data, 2 * i, 2));
        }
    }
    return pcm;
}

}  // namespace engine
