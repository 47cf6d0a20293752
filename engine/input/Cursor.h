#pragma once
// Mouse look: whether the game wants the mouse captured for looking around, and whether
// it is. The window captures it on a click while it is wanted, and releases it on Escape
// and when the window loses focus.
namespace engine {

class Cursor {
public:
    static void SetLookWanted(bool wanted);
    static bool LookWanted();
    // Set by the window.
    static void SetLocked(bool locked);
    static bool Locked();
};

}  // namespace engine
