#pragma once
// What game code asks about input, read from the live input system. Without one, every
// key is up and every axis at rest.
#include "engine/input/InputState.h"

#include <string>
#include <string_view>

namespace engine {

class Input {
public:
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // Pixels, origin bottom-left.
    static Vec2 MousePosition();
    static int TouchCount();
    // The touch at `index` (0 .. TouchCount()-1); out of range is logged and gives a default touch.
    static Touch GetTouch(int index);
    // Unknown names are logged once each and read as 0 / false.
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    // Text typed this frame.
    static const std::string& InputString();
};

}  // namespace engine
