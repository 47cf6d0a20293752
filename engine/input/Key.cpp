/*
 * Translates keys and pad buttons to and from their names, using the enumerator's value as an
 * index into a name table. Both tables must therefore stay in enumerator order, and the reverse
 * lookups scan them for an exact, case-sensitive match.
 */
#include "engine/input/Key.h"

#include <array>
#include <string>

namespace engine {

namespace {
// Built on the first call and kept for the rest of the program, so the views KeyName returns stay
// valid.
const std::array<std::string, KeyCount>& Names() {
    static const std::array<std::string, KeyCount> names = [] {
        std::array<std::string, KeyCount> n;
        std::size_t i = 0;
        // Fill order must follow Key: letters take 0 to 25, digits 26 to 35, named keys 36 to 47,
        // F1 to F12 48 to 59. "7" lands at 26 + 7 = 33, which is Digit7.
        for (char c = 'A'; c <= 'Z'; ++c) n[i++] = std::string(1, c);
        for (char c = '0'; c <= '9'; ++c) n[i++] = std::string(1, c);
        for (const char* named : {"Space", "Enter", "Escape", "Tab", "Backspace", "LeftShift", "LeftControl",
                                  "LeftAlt", "Up", "Down", "Left", "Right"})
            n[i++] = named;
        for (int f = 1; f <= 12; ++f) n[i++] = "F" + std::to_string(f);
        return n;
    }();
    return names;
}
}  // namespace

std::string_view KeyName(Key key) {
    auto i = static_cast<std::size_t>(key);
    // Key::Count or a value outside the enum gives an empty view instead of reading past the
    // table.
    return i < KeyCount ? std::string_view(Names()[i]) : std::string_view();
}

std::optional<Key> KeyFromName(std::string_view name) {
    const auto& names = Names();
    for (std::size_t i = 0; i < KeyCount; ++i)
        if (names[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

namespace {
constexpr std::array<std::string_view, PadButtonCount> kPadNames{
    "A", "B", "X", "Y", "Back", "Start", "LeftShoulder", "RightShoulder", "DPadUp", "DPadDown", "DPadLeft", "DPadRight"};
}  // namespace

std::string_view PadButtonName(PadButton button) {
    auto i = static_cast<std::size_t>(button);
    return i < PadButtonCount ? kPadNames[i] : std::string_view();
}

std::optional<PadButton> PadButtonFromName(std::string_view name) {
    for (std::size_t i = 0; i < PadButtonCount; ++i)
        if (kPadNames[i] == name) return static_cast<PadButton>(i);
    return std::nullopt;
}

}  // namespace engine
