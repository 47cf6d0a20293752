#pragma once
// The one seeded random source every draw in the game goes through, so a run with
// the same seed and input replays exactly. The mapping from raw bits to ranges is our
// own (not std::uniform_*_distribution, whose results differ between libraries).
#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(std::uint64_t seed);
    // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform float in [min, max] (both ends inclusive); the ends may be given in either order.
    static float Range(float min, float max);
    // Uniform float in [0, 1].
    static float Value();
};

}  // namespace engine
