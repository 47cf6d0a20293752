#pragma once
// The ray casts of the house benchmarks: 60 a second at 50 steps a second, that is one ray a
// step and two every fifth step, taken in turn from a fixed list, so our layer and the bare
// library cast the very same rays.
#include "engine/math/Math.h"

#include <cstdint>
#include <utility>
#include <vector>

using RayList = std::vector<std::pair<engine::Vec3, engine::Vec3>>;  // origin, direction

template <class Cast>
void CastRays(const RayList& rays, std::uint64_t step, Cast&& cast) {
    const int count = step % 5 == 0 ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        const auto& r = rays[(step * 2 + i) % rays.size()];
        cast(r.first, r.second);
    }
}
