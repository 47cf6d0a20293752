/*
 * Works in two passes: every parameter is read and range-checked into plain structs first, and
 * samples are made only if that raised no problem. Render then walks layers and their repeats, and
 * RenderLayer adds each sounding into one shared mix of doubles, which is finally looped or faded,
 * scaled to the peak and narrowed to float. Random values come from generators seeded by the clip
 * seed, layer index and repeat index, so no global state is involved and the order of rendering
 * does not affect them.
 */
#include "engine/audio/Synth.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

namespace engine {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kLn1000 = 6.907755278982137;  // 60 dB
constexpr std::size_t kMaxLayers = 64;
constexpr std::size_t kMaxPartials = 32;
constexpr int kMaxRepeats = 256;
constexpr double kMaxWork = 60e6;  // samples over all layers and repeats

// ---- reading the parameters
//
// Every problem is noted at `at`; nothing is generated when there was one, so the first
// is what the caller hears about.

double Num(const Json& obj, const char* key, double def, double lo, double hi, ReadPlace& at) {
    double v = def;
    ReadMember(obj, key, v, at, Within(lo, hi));
    return v;
}

// A whole number: a count or a rate that a fraction would only pretend to set.
template <class T>
T Whole(const Json& obj, const char* key, T def, T lo, T hi, ReadPlace& at) {
    T v = def;
    ReadMember(obj, key, v, at, Within(lo, hi));
    return v;
}

// Returns the index of the word within `allowed`, which callers cast to an enum, so the lists must
// keep the enumerators' order. A negative `def` marks the key as required. Failures come back as
// 0, which keeps the cast on a real enumerator until the noted error stops the run.
int Word(const Json& obj, const char* key, int def, std::initializer_list<std::string_view> allowed, ReadPlace& at) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        if (def < 0) {
            FieldScope field(at, key);
            at.Fail("missing");
        }
        return std::max(def, 0);
    }
    FieldScope field(at, key);
    return std::max(ReadChoice(*it, allowed, at), 0);
}

enum class Kind { Noise, Tone, Crackle };
enum class Wave { Sine, Saw, Square, Triangle };
enum class FilterType { None, Lowpass, Highpass, Bandpass };

struct Envelope {
    double attack = 0.002, decay = 0, sustain = 0, release = 0.005;
};
struct Modulation {
    double rate = 0, depth = 0;
    bool On() const { return rate > 0 && depth > 0; }
};
struct FilterSpec {
    FilterType type = FilterType::None;
    double freq = 1000, to = 0, q = 0.707;
};
struct Partial {
    double ratio = 1, gain = 1, decay = 1;
};
struct Repeat {
    int count = 1;
    double every = 0, pitch = 1, gain = 1, jitter = 0;
};

// A length of -1 stands for "to the end of the rendered clip", and a `to` of 0, here and in
// FilterSpec, for "no sweep".
struct Layer {
    Kind kind = Kind::Noise;
    bool brown = false;
    Wave wave = Wave::Sine;
    double freq = 440, to = 0;
    std::vector<Partial> partials;
    double density = 100;
    double start = 0, length = -1, gain = 1;
    Envelope env;
    FilterSpec filter;
    Modulation tremolo, vibrato, wobble, flutter;
    Repeat repeat;
};

Modulation ReadMod(const Json& layer, const char* key, double maxDepth, ReadPlace& at) {
    Modulation m;
    if (const Json* j = ObjectMember(layer, key, at)) {
        FieldScope field(at, key);
        m.rate = Num(*j, "rate", 0, 0, 1000, at);
        m.depth = Num(*j, "depth", 0, 0, maxDepth, at);
    }
    return m;
}

Layer ReadLayer(const Json& j, double clipLength, double nyquist, ReadPlace& at) {
    Layer l;
    if (!j.is_object()) {
        at.Fail("expected an object");
        return l;
    }
    l.kind = static_cast<Kind>(Word(j, "type", -1, {"noise", "tone", "crackle"}, at));
    l.start = Num(j, "start", 0, 0, clipLength, at);
    // An explicit 0 differs from a missing length: it makes soundings that are skipped, while -1
    // runs to the end.
    l.length = j.contains("length") ? Num(j, "length", -1, 0, kSynthMaxLength, at) : -1;
    l.gain = Num(j, "gain", 1, 0, 10, at);
    if (l.kind == Kind::Noise) l.brown = Word(j, "color", 0, {"white", "brown"}, at) == 1;
    if (l.kind == Kind::Crackle) l.density = Num(j, "density", 100, 1, 20000, at);
    if (l.kind == Kind::Tone) {
        l.wave = static_cast<Wave>(Word(j, "wave", 0, {"sine", "saw", "square", "triangle"}, at));
        ReadRequired(j, "freq", l.freq, at, Within(1.0, nyquist));
        // The default 0 lies below the accepted range, so it cannot be mistaken for a sweep target
        // given in the file.
        l.to = Num(j, "to", 0, 1, nyquist, at);
        if (const Json* ps = ListMember(j, "partials", at)) {
            FieldScope field(at, "partials");
            if (ps->empty() || ps->size() > kMaxPartials)
                at.Fail(fmt::format("expected a list of 1 to {} objects", kMaxPartials));
            for (std::size_t k = 0; k < ps->size() && k < kMaxPartials; ++k) {
                const Json& p = (*ps)[k];
                FieldScope entry(at, k);
                if (!p.is_object()) {
                    at.Fail("expected an object");
                    continue;
                }
                l.partials.push_back({Num(p, "ratio", 1, 0.01, 100, at), Num(p, "gain", 1, 0, 10, at),
                                      Num(p, "decay", 1, 0.01, 100, at)});
            }
        } else {
            // Without a list the tone still needs one partial, at the base frequency with full
            // gain, because RenderLayer makes sound only from partials.
            l.partials.push_back({});
        }
    }
    if (const Json* e = ObjectMember(j, "envelope", at)) {
        FieldScope field(at, "envelope");
        l.env.attack = Num(*e, "attack", l.env.attack, 0, kSynthMaxLength, at);
        l.env.decay = Num(*e, "decay", 0, 0, 600, at);
        l.env.sustain = Num(*e, "sustain", 0, 0, 1, at);
        l.env.release = Num(*e, "release", l.env.release, 0, kSynthMaxLength, at);
    }
    if (const Json* f = ObjectMember(j, "filter", at)) {
        FieldScope field(at, "filter");
        // The list omits None, hence the 1: "lowpass" is index 0 and becomes FilterType::Lowpass.
        l.filter.type = static_cast<FilterType>(1 + Word(*f, "type", -1, {"lowpass", "highpass", "bandpass"}, at));
        ReadRequired(*f, "freq", l.filter.freq, at, Within(10.0, nyquist));
        l.filter.to = Num(*f, "to", 0, 10, nyquist, at);
        l.filter.q = Num(*f, "q", 0.707, 0.1, 30, at);
    }
    l.tremolo = ReadMod(j, "tremolo", 1, at);
    l.vibrato = ReadMod(j, "vibrato", 0.9, at);
    l.wobble = ReadMod(j, "wobble", 0.9, at);
    l.flutter = ReadMod(j, "flutter", 1, at);
    if (const Json* r = ObjectMember(j, "repeat", at)) {
        FieldScope field(at, "repeat");
        l.repeat.count = Whole(*r, "count", 1, 1, kMaxRepeats, at);
        l.repeat.every = Num(*r, "every", 0, 0, kSynthMaxLength, at);
        l.repeat.pitch = Num(*r, "pitch", 1, 0.1, 10, at);
        l.repeat.gain = Num(*r, "gain", 1, 0, 10, at);
        l.repeat.jitter = Num(*r, "jitter", 0, 0, 1, at);
    }
    return l;
}

// ---- building blocks

// splitmix64: small, fast and the same everywhere.
struct Rng {
    std::uint64_t state;
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform() { return double(Next() >> 11) * 0x1.0p-53; }  // [0, 1)
    double Signed() { return 2 * Uniform() - 1; }                   // [-1, 1)
};

// A random value in -1..1 that drifts smoothly, changing course `rate` times a second.
struct Drift {
    // `next` is the start of the current segment, not its end, and At only moves forward, so it
    // must be called with times that do not decrease. With rate 2 a segment lasts 0.5 s; at t =
    // 1.2 the segment start is 1.0, u is 0.4 and the eased position s is 0.352.
    Rng rng;
    double rate;
    double from = 0, to = 0, next = 0;
    Drift(std::uint64_t seed, double r) : rng{seed}, rate(r) {
        from = rng.Signed();
        to = rng.Signed();
    }
    double At(double t) {
        if (rate <= 0) return 0;
        const double period = 1 / rate;
        while (t >= next + period) {
            next += period;
            from = to;
            to = rng.Signed();
        }
        const double u = (t - next) / period;
        // This easing has zero slope at both ends, so consecutive segments join without a kink.
        const double s = u * u * (3 - 2 * u);
        return from + (to - from) * s;
    }
};

// Second-order filter, coefficients after the well-known audio-cookbook forms.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void Set(FilterType type, double freq, double q, double rate) {
        // Sweeps, repeat pitch and drift can push the cutoff out of range. Staying below half the
        // rate keeps sin(w), and with it alpha, positive, which the filter needs to remain stable.
        // At 44100 Hz the ceiling is 19845 Hz.
        freq = std::clamp(freq, 10.0, 0.45 * rate);
        const double w = kTwoPi * freq / rate;
        const double c = std::cos(w), alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        switch (type) {
            case FilterType::Lowpass: b0 = (1 - c) / 2; b1 = 1 - c; b2 = (1 - c) / 2; break;
            case FilterType::Highpass: b0 = (1 + c) / 2; b1 = -(1 + c); b2 = (1 + c) / 2; break;
            case FilterType::Bandpass: b0 = alpha; b1 = 0; b2 = -alpha; break;
            // Dividing by a0 below turns this into a gain of exactly 1, a plain pass-through.
            case FilterType::None: b0 = a0; b1 = 0; b2 = 0; break;
        }
        b0 /= a0; b1 /= a0; b2 /= a0;
        a1 = -2 * c / a0;
        a2 = (1 - alpha) / a0;
        if (type == FilterType::None) a1 = a2 = 0;
    }
    // The past inputs and outputs survive a call to Set, so coefficients can change in the middle
    // of a sound without restarting the filter.
    double Run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1; x1 = x;
        y2 = y1; y1 = y;
        return y;
    }
};

// Expects a phase in [0, 1), counted in cycles rather than radians. The triangle starts at its
// top: 1 at phase 0, -1 at phase 0.5.
double WaveAt(Wave w, double phase) {
    switch (w) {
        case Wave::Sine: return std::sin(kTwoPi * phase);
        case Wave::Saw: return 2 * phase - 1;
        case Wave::Square: return phase < 0.5 ? 1 : -1;
        case Wave::Triangle: return 4 * std::abs(phase - 0.5) - 1;
    }
    return 0;
}

// The envelope as it runs, a sample at a time: a ramp up, then a fall by a fixed factor
// per sample towards the sustain level (no exp per sample: bells have many partials).
struct EnvelopeRun {
    double attackSamples, sustain, factor;
    double level = 1;
    std::size_t i = 0;
    // The factor multiplies `level` once per sample, so it reaches 1/1000 after decay * rate
    // samples: 22050 of them for a decay of 0.5 s at 44100 Hz. A decay of 0 gives factor 1, which
    // holds full level.
    EnvelopeRun(const Envelope& e, double decay, int rate)
        : attackSamples(e.attack * rate), sustain(e.sustain), factor(decay > 0 ? std::exp(-kLn1000 / (decay * rate)) : 1) {}
    double Next() {
        double v;
        // The decay begins only after the ramp. An attack of 0 skips the ramp, which also avoids
        // dividing by zero.
        if (double(i) < attackSamples) {
            v = double(i) / attackSamples;
        } else {
            v = sustain + (1 - sustain) * level;
            level *= factor;
        }
        ++i;
        return v;
    }
    // Fallen past hearing (120 dB down) for good.
    bool Finished() const { return double(i) >= attackSamples && sustain == 0 && level < 1e-6; }
};

// One sounding of a layer (repeat `r`), added into `mix` from sample `offset`.
void RenderLayer(const Layer& l, int r, std::size_t n, std::size_t offset, int rate, std::uint64_t seed, std::vector<double>& mix) {
    Rng rng{seed};
    // The drifts have generators of their own, so turning wobble or flutter on does not shift the
    // noise drawn from `rng`.
    Drift wobble(seed ^ 0xA5A5A5A5ull, l.wobble.rate), flutter(seed ^ 0x5A5A5A5Aull, l.flutter.rate);
    // Repeat 0 is unchanged and the factors compound: a pitch of 1.5 gives 2.25 at r = 2.
    const double pitch = std::pow(l.repeat.pitch, r);
    const double gain = l.gain * std::pow(l.repeat.gain, r);
    const double len = double(n) / rate;
    const double nyquist = 0.5 * rate;
    std::vector<double> phase(l.partials.size(), 0.0);
    std::vector<EnvelopeRun> partialEnv;
    for (const Partial& p : l.partials) partialEnv.emplace_back(l.env, l.env.decay * p.decay, rate);
    EnvelopeRun env(l.env, l.env.decay, rate);
    Biquad filter;
    double brown = 0;
    const std::size_t releaseSamples = static_cast<std::size_t>(l.env.release * rate);
    // A sounding that reaches past the mix is cut here, so callers may pass an offset or length
    // beyond its end.
    for (std::size_t i = 0; i < n && offset + i < mix.size(); ++i) {
        const double t = double(i) / rate;
        const double u = len > 0 ? t / len : 0;
        const double drift = l.wobble.On() ? 1 + l.wobble.depth * wobble.At(t) : 1;
        double s = 0;
        if (l.kind == Kind::Tone) {
            // The sweep is exponential, moving by equal musical intervals in equal times: from 440
            // to 110 Hz it passes 220 Hz at the halfway point.
            double f = l.freq * pitch * (l.to > 0 ? std::pow(l.to / l.freq, u) : 1);
            if (l.vibrato.On()) f *= 1 + l.vibrato.depth * std::sin(kTwoPi * l.vibrato.rate * t);
            f *= drift;
            bool sounding = false;
            for (std::size_t k = 0; k < l.partials.size(); ++k) {
                if (partialEnv[k].Finished()) continue;
                sounding = true;
                const Partial& p = l.partials[k];
                const double fk = f * p.ratio;
                const double e = partialEnv[k].Next();
                // A partial at or above half the sample rate would fold back as a false lower
                // tone, so it is muted. Its phase and envelope still advance, letting it return in
                // step if the frequency falls again.
                if (fk < nyquist) s += p.gain * WaveAt(l.wave, phase[k]) * e;
                // Phase is accumulated instead of computed from t, so a changing frequency bends
                // the wave without jumps. Removing whole cycles keeps it in the range WaveAt
                // expects.
                phase[k] += fk / rate;
                phase[k] -= std::floor(phase[k]);
            }
            // Finished envelopes never restart, so once all partials are done the rest of this
            // sounding adds nothing.
            if (!sounding) break;
        } else if (l.kind == Kind::Noise) {
            const double w = rng.Signed();
            if (l.brown) {
                brown = 0.995 * brown + 0.1 * w;  // leaky integral: energy towards the lows
                s = brown;
            } else {
                s = w;
            }
        } else {
            // Density is the average number of clicks per second: 300 at 44100 Hz gives each
            // sample a chance of about 0.0068.
            s = rng.Uniform() < l.density / rate ? rng.Signed() : 0;
        }
        if (l.filter.type != FilterType::None) {
            // Coefficients need trigonometry and perhaps a power, so they are refreshed every 16
            // samples. Sample 0 is included, which sets the filter before its first use.
            if (i % 16 == 0) {
                double fc = l.filter.freq * pitch * (l.filter.to > 0 ? std::pow(l.filter.to / l.filter.freq, u) : 1);
                // A tone already carries the drift in its own frequency; for noise and crackle the
                // filter is the only place it can act.
                if (l.kind != Kind::Tone) fc *= drift;
                filter.Set(l.filter.type, fc, l.filter.q, rate);
            }
            s = filter.Run(s);
        }
        // Tones got an envelope per partial before the filter; the other kinds get a single one
        // after it.
        if (l.kind != Kind::Tone) {
            if (env.Finished()) break;
            s *= env.Next();
        }
        double a = gain;
        // The swing starts at full level and dips to 1 - depth half a cycle later, so it never
        // amplifies.
        if (l.tremolo.On()) a *= 1 - l.tremolo.depth * (0.5 - 0.5 * std::cos(kTwoPi * l.tremolo.rate * t));
        if (l.flutter.On()) a *= std::max(0.0, 1 - l.flutter.depth * (0.5 + 0.5 * flutter.At(t)));
        // The release is a straight fade over the last samples of the sounding, inside its length
        // rather than added after it. The default 0.005 s at 44100 Hz covers 220 samples, ending
        // at 1/220 of the level. If the release is longer than the sounding, the fade is already
        // partway down at the start.
        if (releaseSamples > 0 && n - i <= releaseSamples) a *= double(n - i) / releaseSamples;
        mix[offset + i] += s * a;
    }
}

std::optional<SynthSound> Render(const Json& j, ReadPlace& at) {
    if (!j.is_object()) {
        at.Fail("expected an object");
        return std::nullopt;
    }
    double length = 0;
    // The range check admits 0, so an empty clip has to be refused separately.
    if (ReadRequired(j, "length", length, at, Within(0.0, kSynthMaxLength)) && length <= 0) {
        FieldScope field(at, "length");
        at.Fail(fmt::format("expected a length above 0 and at most {} seconds", kSynthMaxLength));
    }
    SynthSound out;
    out.sampleRate = Whole(j, "rate", 44100, 8000, 96000, at);
    const int rate = out.sampleRate;
    const auto seed = Whole<std::uint64_t>(j, "seed", 0, 0, 4294967295u, at);
    const double peak = Num(j, "peak", 0.8, 0.01, 1, at);
    bool loopable = false;
    ReadMember(j, "loopable", loopable, at);

    const auto clipSamples = static_cast<std::size_t>(std::llround(length * rate));
    // A loop is rendered a little longer and its tail blended over its head.
    const std::size_t blend = loopable ? std::min<std::size_t>(rate / 10, clipSamples / 4) : 0;
    const double rendered = double(clipSamples + blend) / rate;

    std::vector<Layer> layers;
    if (const Json* list = ListMember(j, "layers", at)) {
        FieldScope field(at, "layers");
        if (list->size() > kMaxLayers) at.Fail(fmt::format("expected a list of at most {} layers", kMaxLayers));
        for (std::size_t i = 0; i < list->size() && i < kMaxLayers; ++i) {
            FieldScope entry(at, i);
            layers.push_back(ReadLayer((*list)[i], length, 0.5 * rate, at));
        }
    }
    // Checked after all layers are read and before the mix is allocated, so the code below can
    // rely on the ranges.
    if (at.errors > 0) return std::nullopt;
    double work = 0;
    // At 44100 Hz a full 30 s layer costs 1.323 million samples, so 45 such soundings pass and 46
    // are refused.
    for (const Layer& l : layers) work += l.repeat.count * (l.length >= 0 ? l.length : rendered - l.start) * rate;
    if (work > kMaxWork) {
        at.Fail("too much to generate (layers times repeats times length)");
        return std::nullopt;
    }

    std::vector<double> mix(clipSamples + blend, 0.0);
    for (std::size_t li = 0; li < layers.size(); ++li) {
        const Layer& l = layers[li];
        Rng timing{seed * 0x100000001B3ull + li * 7919 + 1};
        for (int r = 0; r < l.repeat.count; ++r) {
            double at = l.start + r * l.repeat.every;
            // The first sounding stays exactly at `start`. Later ones move by at most half an
            // interval, so they keep their order; with every 0.2 and jitter 0.5 the shift is up to
            // 0.05 s.
            if (l.repeat.jitter > 0 && r > 0) at += l.repeat.jitter * l.repeat.every * 0.5 * timing.Signed();
            at = std::max(0.0, at);
            const double len = l.length >= 0 ? l.length : rendered - at;
            // Repeats that would start at or after the end of the rendered span have nothing left
            // to play when the layer has no length of its own.
            if (len <= 0) continue;
            const auto offset = static_cast<std::size_t>(std::llround(at * rate));
            const auto n = static_cast<std::size_t>(std::llround(len * rate));
            // Adding 1 keeps seed 0, the first layer and the first repeat from multiplying to
            // zero. Each sounding gets its own noise, and appending a layer leaves the random
            // values of earlier ones alone.
            const std::uint64_t layerSeed = (seed + 1) * 0x9E3779B97F4A7C15ull ^ (li + 1) * 0xC2B2AE3D27D4EB4Full ^ (r + 1) * 0x165667B19E3779F9ull;
            RenderLayer(l, r, n, offset, rate, layerSeed, mix);
        }
    }
    if (blend > 0) {
        for (std::size_t i = 0; i < blend; ++i) {
            const double w = double(i) / blend;
            // At i = 0 the head is replaced entirely by the sample that followed the clip's last
            // one, so jumping from end to start continues the same signal; the original head then
            // fades in.
            mix[i] = mix[i] * w + mix[clipSamples + i] * (1 - w);
        }
        mix.resize(clipSamples);
    } else {
        // A layer cut off by the end of the clip would click.
        const std::size_t fade = std::min<std::size_t>(rate / 200, clipSamples);
        // The final sample is multiplied by 0 and the fade reaches back 5 ms, 220 samples at 44100
        // Hz.
        for (std::size_t i = 0; i < fade; ++i) mix[clipSamples - 1 - i] *= double(i) / fade;
    }
    double top = 0;
    for (double v : mix) top = std::max(top, std::abs(v));
    // Quiet mixes are raised as well as loud ones lowered, so layer gains matter only relative to
    // each other. A mix peaking at 2.5 with peak 0.8 is scaled by 0.32; a silent one stays at zero
    // instead of dividing by zero.
    const double scale = top > 1e-12 ? peak / top : 0;
    out.samples.resize(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i) out.samples[i] = static_cast<float>(mix[i] * scale);
    return out;
}

}  // namespace

std::optional<SynthSound> Synthesize(const Json& params, std::string& error) {
    ReadPlace at;
    at.log = false;  // the caller reports the first problem
    std::optional<SynthSound> sound = Render(params, at);
    if (!sound) error = at.firstProblem;
    return sound;
}

}  // namespace engine
