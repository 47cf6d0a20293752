#include "engine/input/Input.h"

#include "engine/input/InputSystem.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {
const InputState& State() {
    static const InputState idle;
    InputSystem* system = InputSystem::Active();
    return system ? system->State() : idle;
}
}  // namespace

bool Input::GetKey(Key key) { return State().GetKey(key); }
bool Input::GetKeyDown(Key key) { return State().GetKeyDown(key); }
bool Input::GetKeyUp(Key key) { return State().GetKeyUp(key); }
bool Input::GetMouseButton(int button) { return State().GetMouseButton(button); }
bool Input::GetMouseButtonDown(int button) { return State().GetMouseButtonDown(button); }
bool Input::GetMouseButtonUp(int button) { return State().GetMouseButtonUp(button); }
Vec2 Input::MousePosition() { return State().PointerPosition(); }
int Input::TouchCount() { return static_cast<int>(State().Touches().size()); }

Touch Input::GetTouch(int index) {
    const auto& touches = State().Touches();
    if (index < 0 || index >= static_cast<int>(touches.size())) {
        Log::Error("GetTouch({}) with {} touch(es)", index, touches.size());
        return {};
    }
    return touches[static_cast<std::size_t>(index)];
}

float Input::GetAxis(std::string_view name) { return State().GetAxis(name); }
float Input::GetAxisRaw(std::string_view name) { return State().GetAxisRaw(name); }
bool Input::GetButton(std::string_view name) { return State().GetButton(name); }
bool Input::GetButtonDown(std::string_view name) { return State().GetButtonDown(name); }
bool Input::GetButtonUp(std::string_view name) { return State().GetButtonUp(name); }
const std::string& Input::InputString() { return State().Text(); }

}  // namespace engine
