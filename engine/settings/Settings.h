#pragma once
// The player's own settings: look, sound buses, picture, controls, window, captions. Kept
// in $XDG_CONFIG_HOME/wronghouse/settings.json (not the preference store, which a new run
// clears), written whole and atomically; a missing or broken file gives the defaults.
#include "engine/input/InputState.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class WindowMode { Windowed, Borderless };
// The renderer's quality levels, which set the shadows (Low: none).
enum class ShadowQuality { Low, Medium, High };

struct Settings {
    // ---- look ----
    float mouseSensitivity = 1;  // times the look's own speed, 0.1..5
    bool invertY = false;
    bool rawMouse = false;       // relative motion straight from the device, no acceleration
    float fieldOfView = 60;      // degrees, 60..110
    bool headBob = true;
    // ---- sound, each 0..1; a source's loudness is master times its bus ----
    float masterVolume = 1;
    float effectsVolume = 1;
    float voiceVolume = 1;
    float musicVolume = 1;
    // ---- picture ----
    float brightness = 1;  // display gamma multiplier, 0.5..2 (1 leaves the picture alone)
    // ---- controls: action -> key names / pad button names; an action left out keeps its defaults ----
    std::map<std::string, std::vector<std::string>> keys;
    std::map<std::string, std::vector<std::string>> pad;
    float stickSensitivity = 1;  // times the stick's own speed, 0.1..5
    std::optional<bool> touchControls;  // unset: on where a touch device is found
    // ---- window ----
    WindowMode windowMode = WindowMode::Windowed;
    float resolutionScale = 1;  // 0.5..1 of the window's pixels
    bool vsync = true;
    int frameCap = 240;         // frames per second at most, 0 (none) or 30..360
    ShadowQuality shadows = ShadowQuality::High;
    // ---- captions ----
    bool captions = false;
    int captionSize = 28;  // reference pixels, 16..48

    bool operator==(const Settings&) const = default;
};

// The actions a player can rebind, in the order the settings screen lists them: the four
// movement directions (the Horizontal and Vertical axes) and then the named buttons.
const std::vector<std::string>& BindableActions();

// The keys an action has by default (names, as KeyName spells them).
std::vector<std::string> DefaultKeysOf(const std::string& action);
// The keys an action has under these settings.
std::vector<std::string> KeysOf(const Settings& settings, const std::string& action);
std::vector<std::string> PadOf(const Settings& settings, const std::string& action);

// Pairs of actions (in BindableActions order) that share a key, and the key.
struct BindingConflict {
    std::string first, second, key;
    bool operator==(const BindingConflict&) const = default;
};
std::vector<BindingConflict> FindConflicts(const Settings& settings);

// Makes the input map use the settings' keys and pad buttons: each named button and axis is
// redefined at once, so the new key works from the next frame on.
void ApplyBindings(const Settings& settings, InputState& input);
// Makes the mouse axes follow the look settings: sensitivity scales them, invert Y turns
// "Mouse Y" over.
void ApplyLook(const Settings& settings, InputState& input);

namespace SettingsFile {

// $XDG_CONFIG_HOME/wronghouse/settings.json, or ~/.config/wronghouse/settings.json.
std::string DefaultPath();
// The settings in `path`; defaults (with a warning) when it is unreadable or invalid, and
// each bad value is logged and left at its default.
Settings Load(const std::string& path);
// Writes atomically, creating the folder; false (logged) when it cannot.
bool Save(const Settings& settings, const std::string& path);
std::string ToJson(const Settings& settings);

}  // namespace SettingsFile

}  // namespace engine
