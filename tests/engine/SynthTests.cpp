// The sound generator: every clip the game ships, what the building blocks do, and
// parameters that are refused.
#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"
#include "engine/platform/Log.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace engine;

namespace {

// Root mean square of the samples from one time to another, in seconds, as a measure of loudness.
// The sum is kept in double so that squares of small floats are not lost over a long window. A
// window holding no samples gives 0 instead of dividing by zero.
double Rms(const std::vector<float>& s, double from, double to, int rate) {
    // Times become sample indices by truncation, and the end is held to the last sample: at 8000
    // samples a second, 0.5 s ends before index 4000.
    const auto a = static_cast<std::size_t>(from * rate), b = std::min(s.size(), static_cast<std::size_t>(to * rate));
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += double(s[i]) * s[i];
    return b > a ? std::sqrt(sum / double(b - a)) : 0;
}

// Counts sign changes between neighbouring samples, which stands in for pitch: a plain tone
// changes sign twice a period, so f Hz gives about 2f a second. Zero counts as positive, so a wave
// touching zero from above adds nothing.
int Crossings(const std::vector<float>& s, double from, double to, int rate) {
    const auto a = static_cast<std::size_t>(from * rate), b = std::min(s.size(), static_cast<std::size_t>(to * rate));
    int n = 0;
    // Starts one past the window's first sample, so the pair compared never reaches back before
    // the window.
    for (std::size_t i = a + 1; i < b; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
}

// A refused description fails the test with its reason but does not stop it; the caller then goes
// on with a default-constructed sound.
SynthSound Make(const char* json) {
    std::string error;
    auto sound = Synthesize(Json::parse(json), error);
    EXPECT_TRUE(sound) << error;
    return sound ? *sound : SynthSound{};
}

TEST(SynthTest, EveryShippedClipIsAudibleUnclippedAndAsLongAsItSays) {
    Log::SetConsole(false);
    AudioClips::SetRoot(testing_support::ShippedAssets());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(testing_support::ShippedAssets() + "/sounds"))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    // Directory order is unspecified; sorting makes the clips run in the same order everywhere.
    std::sort(names.begin(), names.end());
    // With no names the loop below would pass without having checked a single clip.
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Made anew for each clip, so any line it holds came from loading this one.
        LogCapture log;
        ClipRef clip = AudioClips::Load(name);
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_GE(clip->length, 0.05f);
        EXPECT_LE(clip->length, 10.0f);
        ASSERT_EQ(clip->channels, 1);
        // One channel, so samples and frames are the same number. Rounding absorbs the error of a
        // float length: 0.1f at 44100 gives slightly over 4410 and must count as 4410.
        EXPECT_EQ(clip->samples.size(), static_cast<std::size_t>(std::llround(double(clip->length) * clip->sampleRate)));

        std::string error;
        auto again = Synthesize(clip->generator, error);
        ASSERT_TRUE(again) << error;
        // Compared exactly, without tolerance: noise too must come out the same on every run with
        // the same parameters.
        EXPECT_EQ(again->samples, Synthesize(clip->generator, error)->samples) << "the same parameters give the same sound";
        const std::vector<float>& s = again->samples;
        ASSERT_EQ(s.size(), clip->samples.size());

        float peak = 0;
        double mean = 0;
        // The largest jump between neighbours inside the clip, the yardstick for the loop's seam
        // below.
        float biggestStep = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            peak = std::max(peak, std::abs(s[i]));
            mean += s[i];
            if (i > 0) biggestStep = std::max(biggestStep, std::abs(s[i] - s[i - 1]));
        }
        mean /= double(s.size());
        EXPECT_LE(peak, 0.99f) << "unclipped";
        EXPECT_GE(peak, 0.3f) << "not buried in silence";
        // The peak alone could come from a single spike; the level over the whole length shows
        // there is sound around it.
        EXPECT_GT(Rms(s, 0, clip->length, clip->sampleRate), 0.005);
        EXPECT_LT(std::abs(mean), 0.02) << "no offset to thump at start and end";
        // A loop plays its last sample straight into its first, so that step may be no larger than
        // one already heard within it. A clip without the flag counts as played once, out of and
        // back into silence, so both ends must lie near zero.
        if (clip->generator.value("loopable", false)) {
            EXPECT_LE(std::abs(s.back() - s.front()), biggestStep) << "the loop's seam is no jump";
        } else {
            EXPECT_LT(std::abs(s.front()), 0.02f) << "starts without a click";
            EXPECT_LT(std::abs(s.back()), 0.02f) << "ends without a click";
        }
    }
    // The root and the console switch are set through static calls and outlast this test, so they
    // are put back.
    AudioClips::SetRoot("");
    Log::SetConsole(true);
}

TEST(SynthTest, TonesHaveTheirPitchAndSweepWhereTold) {
    const SynthSound steady = Make(R"({"length": 1, "layers": [{"type": "tone", "freq": 440}]})");
    // 440 periods of two crossings each make 880; the margin of 4 allows for the ends of the
    // window.
    EXPECT_NEAR(Crossings(steady.samples, 0, 1, steady.sampleRate), 880, 4);

    const SynthSound sweep = Make(R"({"length": 1, "layers": [{"type": "tone", "wave": "saw", "freq": 200, "to": 800,
                                      "filter": {"type": "lowpass", "freq": 1200}}]})");
    const int early = Crossings(sweep.samples, 0, 0.1, sweep.sampleRate);
    const int late = Crossings(sweep.samples, 0.9, 1, sweep.sampleRate);
    // The pitch rises fourfold from end to end, but each window averages a tenth of a second, so
    // the ratio falls short of 4. On a straight-line glide the averages would be 230 and 770 Hz, a
    // ratio of about 3.3.
    EXPECT_GT(late, 3 * early);
    EXPECT_LT(late, 4 * early);

    const SynthSound repeated = Make(R"({"length": 1, "layers": [{"type": "tone", "freq": 500, "to": 500,
                                         "length": 0.1, "repeat": {"count": 3, "every": 0.3, "pitch": 2}}]})");
    // Each repeat doubles the pitch of the one before: 500, 1000 and 2000 Hz, starting at 0, 0.3
    // and 0.6 s. A tenth of a second of each gives 100, 200 and 400 crossings.
    EXPECT_NEAR(Crossings(repeated.samples, 0, 0.1, repeated.sampleRate), 100, 3);
    EXPECT_NEAR(Crossings(repeated.samples, 0.3, 0.4, repeated.sampleRate), 200, 3);
    EXPECT_NEAR(Crossings(repeated.samples, 0.6, 0.7, repeated.sampleRate), 400, 3);
    // The window keeps 0.02 s clear of the notes on both sides. Exactly 0 is required, so no tail
    // may leak into the gap.
    EXPECT_EQ(Rms(repeated.samples, 0.12, 0.28, repeated.sampleRate), 0) << "silent between the repeats";
}

TEST(SynthTest, EnvelopeFiltersAndSeedsShapeTheSound) {
    const SynthSound decaying = Make(R"({"length": 1, "layers": [{"type": "noise", "envelope": {"attack": 0.001, "decay": 0.5}}]})");
    // Starts after the 0.001 s attack, so the rise does not lower the level measured.
    const double start = Rms(decaying.samples, 0.001, 0.05, decaying.sampleRate);
    // 60 dB is a factor of 1000 in amplitude; asking for 300, about 50 dB, leaves room for the
    // noise's own unevenness.
    EXPECT_GT(start / Rms(decaying.samples, 0.5, 0.55, decaying.sampleRate), 300) << "60 dB down after the decay time";

    const SynthSound dark = Make(R"({"length": 1, "layers": [{"type": "noise", "filter": {"type": "lowpass", "freq": 300}}]})");
    const SynthSound bright = Make(R"({"length": 1, "layers": [{"type": "noise", "filter": {"type": "highpass", "freq": 6000}}]})");
    // Noise has no single pitch, but the more high frequencies it holds the more often it changes
    // sign, so crossings tell the two filters apart.
    EXPECT_GT(Crossings(bright.samples, 0, 1, 44100), 10 * Crossings(dark.samples, 0, 1, 44100));

    const SynthSound a = Make(R"({"length": 0.2, "seed": 1, "layers": [{"type": "noise"}]})");
    const SynthSound b = Make(R"({"length": 0.2, "seed": 2, "layers": [{"type": "noise"}]})");
    EXPECT_NE(a.samples, b.samples);
    EXPECT_EQ(a.samples, Make(R"({"length": 0.2, "seed": 1, "layers": [{"type": "noise"}]})").samples);

    const SynthSound quiet = Make(R"({"length": 0.5, "peak": 0.25, "layers": [{"type": "tone", "freq": 100, "gain": 8},
                                                                          {"type": "noise", "gain": 5}]})");
    float peak = 0;
    for (float v : quiet.samples) peak = std::max(peak, std::abs(v));
    // The gains of 8 and 5 lie far above full scale, so the peak can match this closely only if
    // scaling comes after the layers are summed.
    EXPECT_NEAR(peak, 0.25f, 1e-6f) << "layers may add up past full scale; the mix is scaled to its peak";

    const SynthSound low = Make(R"({"length": 0.5, "rate": 8000, "layers": [{"type": "tone", "freq": 100}]})");
    EXPECT_EQ(low.sampleRate, 8000);
    EXPECT_EQ(low.samples.size(), 4000u);
}

TEST(SynthTest, BadParametersAreRefusedWithTheReason) {
    // The reason is the beginning of the expected message; what follows it, such as the end of a
    // range, is left open where the text stops early.
    struct Case {
        const char* json;
        const char* reason;
    };
    // Every text is valid JSON, so the refusal comes from the generator and not from the parser.
    // Indices in the field paths count from 0, as in layers[1] for the second layer. In the last
    // case the length and the count are each within their own limits, and it is the two together
    // that are refused.
    const std::vector<Case> cases = {
        {R"([1, 2])", "expected an object"},
        {R"({"length": 0})", "field 'length': expected a length above 0"},
        {R"({"length": 100})", "field 'length': expected a number from 0 to 30"},
        {R"({"length": "long"})", "field 'length': expected a number"},
        {R"({"rate": 8000})", "field 'length': missing"},
        {R"({"length": 1, "rate": 1000})", "field 'rate': expected a number from 8000 to 96000"},
        {R"({"length": 1, "rate": 22050.5})", "field 'rate': expected a whole number"},
        {R"({"length": 1, "seed": -1})", "field 'seed': -1 does not fit"},
        {R"({"length": 1, "loopable": "yes"})", "field 'loopable': expected true or false"},
        {R"({"length": 1, "layers": 3})", "field 'layers': expected a list"},
        {R"({"length": 1, "layers": [7]})", "field 'layers[0]': expected an object"},
        {R"({"length": 1, "layers": [{"type": "noise"}, {"type": "scream"}]})", "field 'layers[1].type': expected one of: noise, tone, crackle"},
        {R"({"length": 1, "layers": [{"type": "tone"}]})", "field 'layers[0].freq': missing"},
        {R"({"length": 1, "layers": [{"type": "tone", "freq": 30000}]})", "field 'layers[0].freq': expected a number from 1 to 22050"},
        {R"({"length": 1, "layers": [{"type": "tone", "freq": 100, "wave": "sawtooth"}]})", "field 'layers[0].wave': expected one of"},
        {R"({"length": 1, "layers": [{"type": "tone", "freq": 100, "partials": []}]})", "field 'layers[0].partials': expected a list of 1 to 32"},
        {R"({"length": 1, "layers": [{"type": "tone", "freq": 100, "partials": [{"ratio": -1}]}]})", "field 'layers[0].partials[0].ratio': expected a number from"},
        {R"({"length": 1, "layers": [{"type": "noise", "envelope": 0.5}]})", "field 'layers[0].envelope': expected an object"},
        {R"({"length": 1, "layers": [{"type": "noise", "envelope": {"decay": -1}}]})", "field 'layers[0].envelope.decay': expected a number from"},
        {R"({"length": 1, "layers": [{"type": "noise", "filter": {"type": "notch", "freq": 100}}]})", "field 'layers[0].filter.type': expected one of"},
        {R"({"length": 1, "layers": [{"type": "noise", "filter": {"type": "lowpass"}}]})", "field 'layers[0].filter.freq': missing"},
        {R"({"length": 1, "layers": [{"type": "noise", "color": "pink"}]})", "field 'layers[0].color': expected one of: white, brown"},
        {R"({"length": 1, "layers": [{"type": "noise", "repeat": {"count": 1000}}]})", "field 'layers[0].repeat.count': expected a number from 1 to 256"},
        {R"({"length": 1, "layers": [{"type": "noise", "repeat": {"count": 2.5}}]})", "field 'layers[0].repeat.count': expected a whole number"},
        {R"({"length": 1, "layers": [{"type": "crackle", "density": 0}]})", "field 'layers[0].density': expected a number from 1"},
        {R"({"length": 30, "layers": [{"type": "noise", "repeat": {"count": 200}}]})", "too much to generate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        EXPECT_FALSE(Synthesize(Json::parse(c.json), error));
        // An error shorter than the reason, even an empty one, is compared whole and fails as a
        // mismatch.
        EXPECT_EQ(error.substr(0, std::string_view(c.reason).size()), c.reason) << error;
    }
}

}  // namespace
