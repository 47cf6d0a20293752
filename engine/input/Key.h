#pragma once
// Keyboard keys the game reads, and their names as input scripts and game code spell them.
#include <cstddef>
#include <optional>
#include <string_view>

namespace engine {

enum class Key {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Space, Enter, Escape, Tab, Backspace, LeftShift, LeftControl, LeftAlt,
    Up, Down, Left, Right,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

inline constexpr std::size_t KeyCount = static_cast<std::size_t>(Key::Count);

// "W", "7", "Space", "LeftShift", "F5"... (exact spelling).
std::string_view KeyName(Key key);
std::optional<Key> KeyFromName(std::string_view name);

// A game controller's buttons, by their place on an Xbox-style pad.
enum class PadButton {
    A, B, X, Y, Back, Start, LeftShoulder, RightShoulder, DPadUp, DPadDown, DPadLeft, DPadRight,
    Count
};

inline constexpr std::size_t PadButtonCount = static_cast<std::size_t>(PadButton::Count);

// "A", "Back", "LeftShoulder", "DPadUp"... (the enumerator's own spelling).
std::string_view PadButtonName(PadButton button);
std::optional<PadButton> PadButtonFromName(std::string_view name);

}  // namespace engine
