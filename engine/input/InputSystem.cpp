/*
 * At the start of a frame, clears the state's per-frame part, has the source report into it, then
 * updates the axes.
 */
#include "engine/input/InputSystem.h"

namespace engine {

InputSystem::InputSystem(std::unique_ptr<InputSource> source) : source_(std::move(source)) {}

InputSystem::~InputSystem() = default;

void InputSystem::BeginFrame(float unscaledDt) {
    state_.ClearFrame();
    if (source_) source_->Poll(GetWorld(), GetWorld().GetTime().realTime, state_);
    state_.UpdateAxes(unscaledDt);
}

}  // namespace engine
