// Reading wave files: what is accepted and exactly what comes out; what is refused and why.
#include "engine/audio/AudioClip.h"
#include "engine/audio/WaveFile.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

using namespace engine;

namespace {

// Low byte first, as wave files store numbers: 0x1234 becomes 34 12. Bits above the lowest 16 are
// dropped.
void Put16(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 2; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Writes id, size and body, plus a zero byte after an odd-sized body. The size does not count that
// byte: "abc" is declared as 3 but takes 4. Passing declared writes a false size while the body
// stays as it is.
std::string Chunk(const std::string& id, const std::string& body, std::optional<std::uint32_t> declared = {}) {
    std::string c = id;
    Put32(c, declared.value_or(static_cast<std::uint32_t>(body.size())));
    c += body;
    if (body.size() & 1) c += '\0';
    return c;
}

// The defaults describe a valid file of four 16-bit mono samples, so a case names only what it
// changes. Designated initialisers must follow the order of these fields, so moving one breaks the
// cases below.
struct WaveLayout {
    std::uint32_t tag = 1;
    std::uint32_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint32_t bits = 16;
    // Left empty, it is worked out from channels and bits. Setting it gives a header that may
    // contradict them.
    std::optional<std::uint32_t> blockAlign{};
    std::uint32_t fmtSize = 16;
    std::uint32_t subTag = 1;  // for the extensible form
    std::string data = std::string(8, '\0');
    std::optional<std::uint32_t> declaredData{};
    std::string before{};     // chunks between format and data
    bool dataFirst = false;
    bool noFmt = false, noData = false;
    std::size_t cut = 0;      // bytes taken off the end
};

std::string Build(const WaveLayout& s) {
    std::string fmt;
    Put16(fmt, s.tag);
    Put16(fmt, s.channels);
    Put32(fmt, s.rate);
    // Bytes in one frame, for example 2 channels * 16 bits / 8 = 4.
    const std::uint32_t align = s.blockAlign.value_or(s.channels * s.bits / 8);
    Put32(fmt, s.rate * align);
    Put16(fmt, align);
    Put16(fmt, s.bits);
    // The extensible form adds 24 bytes to the basic 16. The first field, 22, counts the bytes
    // that follow it: 2 + 4 + 2 + 14.
    if (s.fmtSize >= 40) {
        Put16(fmt, 22);
        Put16(fmt, s.bits);
        Put32(fmt, 0x3);
        Put16(fmt, s.subTag);
        // The explicit length is needed because the bytes contain zeros, at which a plain C string
        // would end.
        fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    // Cuts or pads to the requested size: 14 loses the bits field, 18 adds two zero bytes.
    fmt.resize(s.fmtSize, '\0');
    const std::string fmtChunk = s.noFmt ? "" : Chunk("fmt ", fmt);
    const std::string dataChunk = s.noData ? "" : Chunk("data", s.data, s.declaredData);
    std::string body = "WAVE" + (s.dataFirst ? dataChunk + s.before + fmtChunk : fmtChunk + s.before + dataChunk);
    std::string file = "RIFF";
    // Counts what follows this field, and is written before the cut below, so a shortened file
    // still claims its full length.
    Put32(file, static_cast<std::uint32_t>(body.size()));
    file += body;
    // The minimum keeps a cut larger than the file from wrapping round to a huge size. The result
    // is then empty.
    file.resize(file.size() - std::min(s.cut, file.size()));
    return file;
}

// Takes ints so that zeros and values above 0x7F can be listed plainly. A string literal would
// stop at the first zero.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

TEST(WaveFileTest, WellFormedFilesGiveTheirSamples) {
    struct Case {
        const char* what;
        WaveLayout layout;
        int rate, channels;
        std::vector<std::int16_t> samples;
    };
    const std::string pcm16 = Bytes({0xFE, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x34, 0x12});  // -2, 32767, -32768, 0x1234
    const std::vector<std::int16_t> values16 = {-2, 32767, -32768, 0x1234};
    // 8-bit samples are unsigned with 0x80 as silence and come out as (v - 128) * 256: 0xFF gives
    // 32512 and 0x81 gives 256. Seven bytes of 16-bit mono hold three whole samples. The "abc"
    // chunk checks that its padding byte is skipped, or the next chunk id would be read one byte
    // off.
    const std::vector<Case> cases = {
        {"8-bit mono", {.bits = 8, .data = Bytes({0x00, 0x80, 0xFF})}, 8000, 1, {-32768, 0, 32512}},
        {"16-bit mono", {.data = pcm16}, 8000, 1, values16},
        {"16-bit stereo", {.channels = 2, .rate = 44100, .data = pcm16}, 44100, 2, values16},
        {"8-bit stereo", {.channels = 2, .bits = 8, .data = Bytes({0x00, 0xFF, 0x80, 0x81})}, 8000, 2, {-32768, 32512, 0, 256}},
        {"extensible PCM", {.tag = 0xFFFE, .fmtSize = 40, .data = pcm16}, 8000, 1, values16},
        {"odd-sized chunk before the samples", {.data = pcm16, .before = Chunk("LIST", "abc")}, 8000, 1, values16},
        {"samples before the format", {.data = pcm16, .dataFirst = true}, 8000, 1, values16},
        {"size left open by a streaming writer", {.data = pcm16, .declaredData = 0xFFFFFFFF}, 8000, 1, values16},
        {"partial last frame dropped", {.data = pcm16.substr(0, 7)}, 8000, 1, {-2, 32767, -32768}},
        {"longer format chunk", {.fmtSize = 18, .data = pcm16}, 8000, 1, values16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto pcm = DecodeWave(Build(c.layout), error);
        // Has to stop the test on failure, because the lines below look inside the result.
        ASSERT_TRUE(pcm) << error;
        EXPECT_EQ(pcm->sampleRate, c.rate);
        EXPECT_EQ(pcm->channels, c.channels);
        EXPECT_EQ(pcm->samples, c.samples);
    }
}

TEST(WaveFileTest, MalformedFilesAreRefusedWithTheReason) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;  // how the message begins
    };
    const std::string pcm16 = std::string(8, '\x10');
    // Each file departs from the valid default in what its name says. The 4-byte block size
    // contradicts 1 * 16 / 8 = 2, three bytes are less than one stereo frame of 4, and cutting 3
    // of 8 sample bytes leaves the 5 in the message. Compressed data with 4 bits must be refused
    // for its encoding, not its sample size.
    const std::vector<Case> cases = {
        {"empty", "", "not a RIFF/WAVE file"},
        {"header only", "RIFF", "not a RIFF/WAVE file"},
        {"not WAVE", "RIFF\x04\x00\x00\x00WAVX", "not a RIFF/WAVE file"},
        {"big-endian RIFX", "RIFX" + Build({}).substr(4), "not a RIFF/WAVE file"},
        {"no format", Build({.noFmt = true}), "no format chunk"},
        {"no samples chunk", Build({.noData = true}), "no data chunk"},
        {"format too small", Build({.fmtSize = 14}), "format chunk too small"},
        {"extensible too small", Build({.tag = 0xFFFE, .fmtSize = 18}), "extensible format chunk too small"},
        {"cut inside the format", Build({.noData = true, .cut = 6}), "'fmt ' chunk cut short"},
        {"cut inside the samples", Build({.data = pcm16, .cut = 3}), "data chunk cut short (5 of 8 bytes)"},
        {"chunk larger than the file", Build({.before = Chunk("LIST", "", 1000)}), "'LIST' chunk cut short"},
        {"float samples", Build({.tag = 3, .bits = 32}), "unsupported encoding 3"},
        {"extensible float", Build({.tag = 0xFFFE, .bits = 32, .fmtSize = 40, .subTag = 3}), "unsupported encoding 3"},
        {"compressed", Build({.tag = 2, .bits = 4}), "unsupported encoding 2"},
        {"24-bit", Build({.bits = 24}), "unsupported sample size 24 bits"},
        {"no channels", Build({.channels = 0}), "unsupported channel count 0"},
        {"surround", Build({.channels = 6}), "unsupported channel count 6"},
        {"rate 0", Build({.rate = 0}), "implausible sample rate 0"},
        {"wrong block size", Build({.blockAlign = 4}), "block size 4 does not match 1 channels of 16 bits"},
        {"no sample in the data", Build({.data = ""}), "no samples"},
        {"less than one frame", Build({.channels = 2, .data = "\x01\x02\x03"}), "no samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(DecodeWave(c.bytes, error));
        // Only the beginning is compared, so a message may add details after the reason. The whole
        // message is printed on a mismatch.
        EXPECT_EQ(error.substr(0, std::string_view(c.reason).size()), c.reason) << error;
    }
}

// Whatever a cut-off download or a half-written file leaves, reading never runs past it.
TEST(WaveFileTest, EveryPrefixOfAFileIsReadOrRefusedSafely) {
    // The odd-sized LIST chunk puts a padding byte among the cuts. The 64 sample bytes are an even
    // number, so no padding ends the file and even the longest prefix lacks a real sample byte.
    const std::string whole = Build({.channels = 2, .data = std::string(64, '\x22'), .before = Chunk("LIST", "abcde")});
    for (std::size_t n = 0; n < whole.size(); ++n) {
        std::string error;
        std::string prefix = whole.substr(0, n);
        auto pcm = DecodeWave(prefix, error);
        EXPECT_FALSE(pcm) << n;  // every cut lands inside a chunk that says it is longer
        EXPECT_FALSE(error.empty()) << n;
    }
    std::string error;
    // The uncut file must decode, or the refusals above could come from something other than the
    // cuts.
    EXPECT_TRUE(DecodeWave(whole, error)) << error;
}

TEST(WaveFileTest, BrokenRecordingIsLoggedAndTreatedAsMissing) {
    Log::SetConsole(false);
    testing_support::TempDir dir;
    ASSERT_TRUE(Files::MakeDirs(dir.File("sounds")));
    // Ten of the 100 sample bytes are missing while the header still declares 100, hence "90 of
    // 100" in the message.
    ASSERT_TRUE(Files::WriteAtomic(dir.File("sounds/slam.wav"), Build({.data = std::string(100, '\x01'), .cut = 10})));
    ASSERT_TRUE(Files::WriteAtomic(dir.File("sounds/knock.wav"), Build({.rate = 22050, .data = std::string(4410, '\x01')})));
    // The root is static and shared by all clip loading, so it has to be set before the first Load
    // here. Clips are then found by bare name under its sounds folder.
    AudioClips::SetRoot(dir.Path());
    {
        LogCapture log;
        EXPECT_EQ(AudioClips::Load("slam"), nullptr);
        // A broken file gives a null clip and a single error line, not one from the decoder and
        // another from the loader.
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "slam.wav: data chunk cut short (90 of 100 bytes)"));
    }
    // The failed load before it must not affect this one.
    ClipRef knock = AudioClips::Load("knock");
    ASSERT_NE(knock, nullptr);
    // 4410 bytes are 2205 samples of 16 bits, and 2205 / 22050 = 0.1 seconds.
    EXPECT_FLOAT_EQ(knock->length, 0.1f);
    EXPECT_EQ(knock->sampleRate, 22050);
    EXPECT_EQ(knock->samples.size(), 2205u);
    // Two bytes of 0x01 form one sample.
    EXPECT_EQ(knock->samples[0], 0x0101);
    // Moves the shared root off this test's directory before that goes out of scope.
    AudioClips::SetRoot("");
    Log::SetConsole(true);
}

}  // namespace
