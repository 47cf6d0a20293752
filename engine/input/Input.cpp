/*
 * A read-only view over one world's InputState: Of picks the state, and the other methods forward
 * to it without keeping anything themselves. Touches are the exception, as the index is checked
 * here before the list is read. The view holds a reference, so values follow the state as it
 * changes, and it must not outlive the input system it came from.
 */
#include "engine/input/Input.h"

#include "engine/input/InputSystem.h"
#include "engine/platform/Log.h"

namespace engine {

Input Input::Of(const World& world) {
    // Static because the returned Input refers to it: a local state would be gone once this call
    // returned. Nothing reports to it, so it stays at rest, and all worlds without an input system
    // share it.
    static const InputState idle;
    const InputSystem* system = world.GetSystem<InputSystem>();
    return Input(system ? system->State() : idle);
}

bool Input::GetKey(Key key) const { return state_.GetKey(key); }
bool Input::GetKeyDown(Key key) const { return state_.GetKeyDown(key); }
bool Input::GetPadButtonDown(PadButton button) const { return state_.GetPadButtonDown(button); }
bool Input::GetKeyUp(Key key) const { return state_.GetKeyUp(key); }
bool Input::GetMouseButton(int button) const { return state_.GetMouseButton(button); }
bool Input::GetMouseButtonDown(int button) const { return state_.GetMouseButtonDown(button); }
bool Input::GetMouseButtonUp(int button) const { return state_.GetMouseButtonUp(button); }
Vec2 Input::MousePosition() const { return state_.PointerPosition(); }
int Input::TouchCount() const { return static_cast<int>(state_.Touches().size()); }

Touch Input::GetTouch(int index) const {
    const auto& touches = state_.Touches();
    // The size is cast to int so that the comparison stays signed. With no touches, even index 0
    // takes the error path.
    if (index < 0 || index >= static_cast<int>(touches.size())) {
        Log::Error("GetTouch({}) with {} touch(es)", index, touches.size());
        return {};
    }
    return touches[static_cast<std::size_t>(index)];
}

float Input::GetAxis(std::string_view name) const { return state_.GetAxis(name); }
float Input::GetAxisRaw(std::string_view name) const { return state_.GetAxisRaw(name); }
bool Input::GetButton(std::string_view name) const { return state_.GetButton(name); }
bool Input::GetButtonDown(std::string_view name) const { return state_.GetButtonDown(name); }
bool Input::GetButtonUp(std::string_view name) const { return state_.GetButtonUp(name); }
const std::string& Input::InputString() const { return state_.Text(); }

}  // namespace engine
