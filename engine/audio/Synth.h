#pragma once
// The game's own sound generator: clips described by parameters instead of recordings.
// Every sound is the sum of layers (noise, tones, crackle), each shaped by an envelope,
// an optional filter and modulation, optionally repeated; the mix is scaled to a peak
// level so it never clips. The same parameters always give the same samples.
//
//   {"length": 0.4, "rate": 44100, "seed": 3, "peak": 0.8, "loopable": false,
//    "layers": [
//      {"type": "noise", "color": "white" | "brown", ...},
//      {"type": "tone", "wave": "sine" | "saw" | "square" | "triangle", "freq": 220, "to": 110,
//       "partials": [{"ratio": 2.76, "gain": 0.5, "decay": 0.6}], ...},
//      {"type": "crackle", "density": 300, ...}]}
//
// Keys of every layer (all optional unless said):
//   start, length (seconds; default: to the end of the clip), gain
//   envelope {attack, decay (seconds to fall by 60 dB; 0 holds), sustain (level decayed to), release}
//   filter {type: lowpass | highpass | bandpass, freq, to (sweeps there over the layer), q}
//   tremolo {rate, depth}    amplitude swing
//   vibrato {rate, depth}    frequency swing (a fraction of the frequency)
//   wobble {rate, depth}     random frequency drift (tones; the filter's frequency otherwise)
//   flutter {rate, depth}    random amplitude drift
//   repeat {count, every, pitch (factor per repeat), gain (factor per repeat), jitter (fraction of every)}
// A loopable clip has its end blended into its start so it repeats without a click.
#include "engine/platform/JsonRead.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

struct SynthSound {
    int sampleRate = 44100;
    std::vector<float> samples;  // mono, within -1..1
};

// Limits that keep a mistyped file from eating memory.
inline constexpr double kSynthMaxLength = 30;  // seconds

// The samples for these parameters, or nullopt with `error` naming the first bad value
// ("field 'layers[0].freq': expected a number from 1 to 22050, not 30000").
std::optional<SynthSound> Synthesize(const Json& params, std::string& error);

}  // namespace engine
