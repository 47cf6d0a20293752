#include "engine/input/InputSystem.h"

namespace engine {

namespace {
InputSystem* g_active = nullptr;
}

InputSystem::InputSystem(std::unique_ptr<InputSource> source) : source_(std::move(source)) { g_active = this; }

InputSystem::~InputSystem() {
    if (g_active == this) g_active = nullptr;
}

InputSystem* InputSystem::Active() { return g_active; }

void InputSystem::BeginFrame(float unscaledDt) {
    state_.ClearFrame();
    if (source_) source_->Poll(GetWorld(), GetWorld().GetTime().realTime, state_);
    state_.UpdateAxes(unscaledDt);
}

}  // namespace engine
