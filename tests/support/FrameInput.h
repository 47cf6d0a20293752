#pragma once
// Input that a test sets frame by frame: `next` fills the input state on the next poll only.
#include "engine/input/InputSystem.h"

#include <functional>
#include <utility>

namespace testing_support {

class FrameInput : public engine::InputSource {
public:
    std::function<void(engine::InputState&)> next;
    void Poll(const engine::World&, double, engine::InputState& state) override {
        if (next) std::exchange(next, nullptr)(state);
    }
};

}  // namespace testing_support
