#pragma once
// Driving a test's world by time, and finding its objects by name.
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <cmath>
#include <string>

namespace testing_support {

// Ticks `world` for `seconds` in steps of `dt` (the nearest whole number of steps).
inline void RunFor(engine::World& world, double seconds, float dt) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i) world.Tick(dt);
}

// The live object called `name`, active or not; nullptr if there is none.
inline engine::GameObject* Named(const engine::World& world, const std::string& name) {
    for (auto& o : world.Objects())
        if (o->IsAlive() && o->Name() == name) return o.get();
    return nullptr;
}

}  // namespace testing_support
