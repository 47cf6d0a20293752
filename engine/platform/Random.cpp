#include "engine/platform/Random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// xoshiro256** (Blackman and Vigna), its state filled by splitmix64 as its authors advise.
using State = std::array<std::uint64_t, 4>;

constexpr std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr State Seeded(std::uint64_t seed) {
    State s{};
    for (auto& word : s) word = SplitMix64(seed);
    return s;
}

constexpr std::uint64_t RotateLeft(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// Runs that never call InitState still replay identically.
constexpr std::uint64_t kDefaultSeed = 0x5EEDu;
State state = Seeded(kDefaultSeed);

std::uint64_t Next() {
    const std::uint64_t result = RotateLeft(state[1] * 5, 7) * 9;
    const std::uint64_t t = state[1] << 17;
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= t;
    state[3] = RotateLeft(state[3], 45);
    return result;
}

// Uniform in [0, 1], both ends reachable: 53 bits over 2^53 - 1 steps.
double UnitInclusive() {
    constexpr double kSteps = static_cast<double>((1ull << 53) - 1);
    return static_cast<double>(Next() >> 11) / kSteps;
}

}  // namespace

void Random::InitState(std::uint64_t seed) { state = Seeded(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Lemire's multiply-and-reject: the top 32 bits of a 64-bit product, redrawing the
    // few low products that would favour some values.
    std::uint64_t product = (Next() >> 32) * span;
    if (static_cast<std::uint32_t>(product) < span) {
        const std::uint32_t threshold = static_cast<std::uint32_t>(-span) % span;
        while (static_cast<std::uint32_t>(product) < threshold) product = (Next() >> 32) * span;
    }
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(product >> 32));
}

float Random::Range(float min, float max) {
    if (min > max) std::swap(min, max);
    // In double so that max - min cannot overflow; fma rounds once, the same on every CPU.
    const double value = std::fma(static_cast<double>(max) - min, UnitInclusive(), min);
    return std::clamp(static_cast<float>(value), min, max);
}

float Random::Value() { return Range(0.0f, 1.0f); }

}  // namespace engine
