#pragma once
// A house-sized scene of solid boxes for navigation tests and benchmarks: a 40 x 40 m ground
// floor, an upper storey over x in [0, 20] (floor at y = 3) reached by a ramp at z = -18,
// and 200 boxes of furniture and walls from a fixed sequence (130 downstairs, 70 upstairs).
#include "engine/core/World.h"
#include "support/SolidBox.h"

#include <cmath>
#include <cstdint>

namespace testing_support {

// Two long walks: corner to corner downstairs, and from downstairs to the far end upstairs.
inline const engine::Vec3 HouseRoutes[2][2] = {
    {engine::Vec3(-18, 0, 18), engine::Vec3(18, 0, -18)},
    {engine::Vec3(-18, 0, -10), engine::Vec3(17, 3, 18)},
};

inline void BuildHouse(engine::World& world) {
    using engine::Vec3;
    auto box = [&](const Vec3& centre, const Vec3& size, const Vec3& euler) {
        engine::GameObject* o = world.CreateObject("Box");
        o->GetTransform().SetPosition(centre);
        o->GetTransform().SetEulerAngles(euler);
        o->AddComponent<SolidBox>()->size = size;
    };
    box(Vec3(0, -0.25f, 0), Vec3(40, 0.5f, 40), Vec3(0));   // ground floor, top at 0
    box(Vec3(10, 2.85f, 0), Vec3(20, 0.3f, 40), Vec3(0));   // upper storey, top at 3
    const float rise = std::atan2(3.0f, 7.0f) * engine::Math::Rad2Deg;  // from x = -7 up to x = 0
    box(Vec3(-3.5f, 1.45f, -18), Vec3(7.7f, 0.2f, 3), Vec3(0, 0, rise));
    std::uint32_t seed = 12345;
    auto next = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int placed = 0; placed < 200;) {
        const bool up = placed >= 130;
        const Vec3 size(next(0.4f, 2.0f), next(0.5f, 2.4f), next(0.4f, 2.0f));
        const float x = up ? next(1.5f, 18.5f) : next(-18.5f, 18.5f);
        const float z = next(-18.5f, 18.5f);
        if (!up && x > -9 && x < 1 && z < -15) continue;  // the ramp and its foot
        const float floorTop = up ? 3.0f : 0.0f;
        box(Vec3(x, floorTop + size.y * 0.5f, z), size, Vec3(0, next(0, 90), 0));
        ++placed;
    }
}

}  // namespace testing_support
