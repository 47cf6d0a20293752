#pragma once
// What game code asks about input: the state of one world's input system, as of this
// frame (`Input::Of(GetWorld())`). Without an input system every key is up and every axis
// at rest.
#include "engine/input/InputState.h"

#include <string>
#include <string_view>

namespace engine {

class World;

class Input {
public:
    static Input Of(const World& world);

    bool GetKey(Key key) const;
    bool GetKeyDown(Key key) const;
    bool GetPadButtonDown(PadButton button) const;
    bool GetKeyUp(Key key) const;
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    // Pixels, origin bottom-left.
    Vec2 MousePosition() const;
    int TouchCount() const;
    // The touch at `index` (0 .. TouchCount()-1); out of range is logged and gives a default touch.
    Touch GetTouch(int index) const;
    // Unknown names are logged once each and read as 0 / false.
    float GetAxis(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    // Text typed this frame.
    const std::string& InputString() const;

private:
    explicit Input(const InputState& state) : state_(state) {}
    const InputState& state_;
};

}  // namespace engine
