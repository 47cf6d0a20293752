/*
 * Keeps the player's settings as JSON text on disk and pushes bindings and look into an
 * InputState. Bindings travel as names: Load checks them on the way in, KeysOf and PadOf fall back
 * to a constant default map for actions without an entry, and ApplyBindings turns the names into
 * key and button codes. Load and Save never touch an InputState, so a change to a Settings reaches
 * the controls only once ApplyBindings or ApplyLook is called with it.
 */
#include "engine/settings/Settings.h"

#include "engine/platform/Files.h"
#include "engine/platform/JsonRead.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

namespace {

// A movement direction is one side of an axis.
struct MoveAction {
    const char* action;
    const char* axis;
    bool positive;
};
constexpr MoveAction kMoves[] = {
    {"MoveForward", "Vertical", true},
    {"MoveBack", "Vertical", false},
    {"MoveLeft", "Horizontal", false},
    {"MoveRight", "Horizontal", true},
};

// Null means the action is not a movement direction; DefaultKeysOf then looks for a button
// definition of that name instead.
const MoveAction* FindMove(const std::string& action) {
    for (const MoveAction& m : kMoves)
        if (action == m.action) return &m;
    return nullptr;
}

// The default input map, read once: it is the one a fresh InputState starts with.
const InputState& Defaults() {
    // Separate from the InputState that the apply functions rewrite, so the player's bindings and
    // sensitivity never leak into what counts as default.
    static const InputState state;
    return state;
}

std::vector<std::string> Names(const std::vector<Key>& keys) {
    std::vector<std::string> out;
    for (Key k : keys) out.emplace_back(KeyName(k));
    return out;
}

std::vector<std::string> DefaultPadOf(const std::string& action) {
    std::vector<std::string> out;
    if (const ButtonDefinition* b = Defaults().FindButtonDefinition(action))
        for (PadButton p : b->padButtons) out.emplace_back(PadButtonName(p));
    return out;
}

// A name KeyFromName does not know is dropped without a message, so a list of only unknown names
// leaves the action with no key.
std::vector<Key> KeysFrom(const std::vector<std::string>& names) {
    std::vector<Key> out;
    for (const std::string& n : names)
        if (auto k = KeyFromName(n)) out.push_back(*k);
    return out;
}

// Both lists must keep the order of their enumerators: ToJson indexes them with the enum value and
// Load casts the index found back, so WindowMode::Borderless, value 1, is written as "Borderless".
const std::initializer_list<std::string_view> kWindowModes{"Windowed", "Borderless"};
const std::initializer_list<std::string_view> kShadowQualities{"Low", "Medium", "High"};

// A binding list: every name must be a known key (or pad button), or the action keeps its defaults.
void ReadBindings(const Json& j, const char* member, bool padButtons, std::map<std::string, std::vector<std::string>>& out,
                  ReadPlace& at) {
    const Json* list = ObjectMember(j, member, at);
    if (!list) return;
    FieldScope scope(at, member);
    for (const auto& [action, names] : list->items()) {
        FieldScope actionScope(at, action);
        if (std::find(BindableActions().begin(), BindableActions().end(), action) == BindableActions().end()) {
            at.Fail("not an action that can be bound");
            continue;
        }
        if (padButtons && FindMove(action)) {
            at.Fail("movement is on the left stick, not pad buttons");
            continue;
        }
        if (!names.is_array()) {
            at.Fail("expected a list of names");
            continue;
        }
        // Names gather in a temporary list so that one bad name discards the whole list: a known
        // key followed by an unknown one stores nothing, and KeysOf then gives the defaults. An
        // empty list passes and is stored, which leaves the action unbound.
        std::vector<std::string> read;
        bool good = true;
        for (const Json& n : names) {
            std::string name;
            if (!ReadValue(n, name, at)) {
                good = false;
                break;
            }
            if (padButtons ? !PadButtonFromName(name) : !KeyFromName(name)) {
                at.Fail("'" + name + "' is not a known " + (padButtons ? "pad button" : "key"));
                good = false;
                break;
            }
            read.push_back(name);
        }
        if (good) out[action] = std::move(read);
    }
}

}  // namespace

// Built on the first call and constant from then on, so the returned reference stays valid.
// ReadBindings refuses an action that is not in this list.
const std::vector<std::string>& BindableActions() {
    static const std::vector<std::string> actions = [] {
        std::vector<std::string> a;
        for (const MoveAction& m : kMoves) a.emplace_back(m.action);
        for (const ButtonDefinition& b : DefaultButtons()) a.push_back(b.name);
        return a;
    }();
    return actions;
}

std::vector<std::string> DefaultKeysOf(const std::string& action) {
    // A direction owns only half of its axis: MoveBack gets the negative keys of Vertical,
    // MoveForward the positive ones.
    if (const MoveAction* m = FindMove(action)) {
        const AxisDefinition* axis = Defaults().FindAxisDefinition(m->axis);
        return axis ? Names(m->positive ? axis->positive : axis->negative) : std::vector<std::string>{};
    }
    const ButtonDefinition* b = Defaults().FindButtonDefinition(action);
    return b ? Names(b->keys) : std::vector<std::string>{};
}

std::vector<std::string> KeysOf(const Settings& settings, const std::string& action) {
    auto it = settings.keys.find(action);
    // The presence of an entry decides, not its content: an empty list means no keys, while a
    // missing entry means the defaults.
    return it != settings.keys.end() ? it->second : DefaultKeysOf(action);
}

std::vector<std::string> PadOf(const Settings& settings, const std::string& action) {
    auto it = settings.pad.find(action);
    return it != settings.pad.end() ? it->second : DefaultPadOf(action);
}

std::vector<BindingConflict> FindConflicts(const Settings& settings) {
    std::vector<BindingConflict> out;
    const auto& actions = BindableActions();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const auto mine = KeysOf(settings, actions[i]);
        // Starting after i reports each pair in one order only, earlier action first. Three
        // actions sharing one key give three conflicts: first with second, first with third,
        // second with third. Pad buttons are not compared.
        for (std::size_t j = i + 1; j < actions.size(); ++j)
            for (const std::string& k : KeysOf(settings, actions[j]))
                if (std::find(mine.begin(), mine.end(), k) != mine.end()) out.push_back({actions[i], actions[j], k});
    }
    return out;
}

void ApplyBindings(const Settings& settings, InputState& input) {
    for (const char* axisName : {"Horizontal", "Vertical"}) {
        const AxisDefinition* current = input.FindAxisDefinition(axisName);
        if (!current) continue;
        // Working on a copy of the live axis carries over everything but the key lists, which are
        // replaced.
        AxisDefinition axis = *current;
        for (const MoveAction& m : kMoves) {
            if (axis.name != m.axis) continue;
            (m.positive ? axis.positive : axis.negative) = KeysFrom(KeysOf(settings, m.action));
        }
        input.AddAxis(std::move(axis));
    }
    for (const ButtonDefinition& defaults : DefaultButtons()) {
        // Buttons, unlike the axes above, restart from their default definition, so other changes
        // made to a live button of that name are overwritten.
        ButtonDefinition b = defaults;
        b.keys = KeysFrom(KeysOf(settings, b.name));
        // The copy arrives with the default pad buttons; without clearing, a rebound action would
        // answer to the old buttons as well.
        b.padButtons.clear();
        for (const std::string& n : PadOf(settings, b.name))
            if (auto p = PadButtonFromName(n)) b.padButtons.push_back(*p);
        input.AddButton(std::move(b));
    }
}

void ApplyLook(const Settings& settings, InputState& input) {
    for (const char* name : {"Mouse X", "Mouse Y"}) {
        const AxisDefinition* defaults = Defaults().FindAxisDefinition(name);
        const AxisDefinition* current = input.FindAxisDefinition(name);
        if (!defaults || !current) continue;
        AxisDefinition axis = *current;
        const bool inverted = settings.invertY && axis.source == AxisDefinition::Source::PointerY;
        // Scaled from the default rather than the current value, so repeated calls do not
        // compound: sensitivity 2 applied twice still gives twice the default, not four times.
        axis.pointerScale = defaults->pointerScale * settings.mouseSensitivity * (inverted ? -1.0f : 1.0f);
        input.AddAxis(std::move(axis));
    }
}

namespace SettingsFile {

std::string DefaultPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is invalid and must be ignored.
    if (xdg && xdg[0] == '/') return Files::Join(xdg, "wronghouse/settings.json");
    const char* home = std::getenv("HOME");
    return Files::Join(home && home[0] ? home : "/tmp", ".config/wronghouse/settings.json");
}

// Builds the text from the struct alone, so whatever Load rejected or did not know in an old file
// is gone after the next save.
std::string ToJson(const Settings& s) {
    Json j;
    j["mouseSensitivity"] = s.mouseSensitivity;
    j["invertY"] = s.invertY;
    j["rawMouse"] = s.rawMouse;
    j["fieldOfView"] = s.fieldOfView;
    j["headBob"] = s.headBob;
    j["masterVolume"] = s.masterVolume;
    j["effectsVolume"] = s.effectsVolume;
    j["voiceVolume"] = s.voiceVolume;
    j["musicVolume"] = s.musicVolume;
    j["brightness"] = s.brightness;
    j["keys"] = Json::object();
    for (const auto& [action, names] : s.keys) j["keys"][action] = names;
    j["pad"] = Json::object();
    for (const auto& [action, names] : s.pad) j["pad"][action] = names;
    j["stickSensitivity"] = s.stickSensitivity;
    // Left out while unset, so that the automatic choice survives a save and a load instead of
    // freezing to true or false.
    if (s.touchControls) j["touchControls"] = *s.touchControls;
    j["windowMode"] = std::string(*(kWindowModes.begin() + static_cast<int>(s.windowMode)));
    j["resolutionScale"] = s.resolutionScale;
    j["vsync"] = s.vsync;
    j["frameCap"] = s.frameCap;
    j["shadows"] = std::string(*(kShadowQualities.begin() + static_cast<int>(s.shadows)));
    j["captions"] = s.captions;
    j["captionSize"] = s.captionSize;
    return j.dump(2) + "\n";
}

Settings Load(const std::string& path) {
    Settings s;
    std::string error;
    const auto bytes = Files::ReadAll(path, &error);
    if (!bytes) return s;  // a first run: nothing saved yet
    ReadPlace at{path};
    const auto parsed = ParseJson(*bytes, at);
    if (!parsed || !parsed->is_object()) {
        Log::Warning("{}: not a settings file; using the default settings", path);
        return s;
    }
    const Json& j = *parsed;
    ReadMember(j, "mouseSensitivity", s.mouseSensitivity, at, Within(0.1f, 5.0f));
    ReadMember(j, "invertY", s.invertY, at);
    ReadMember(j, "rawMouse", s.rawMouse, at);
    ReadMember(j, "fieldOfView", s.fieldOfView, at, Within(60.0f, 110.0f));
    ReadMember(j, "headBob", s.headBob, at);
    ReadMember(j, "masterVolume", s.masterVolume, at, Within(0.0f, 1.0f));
    ReadMember(j, "effectsVolume", s.effectsVolume, at, Within(0.0f, 1.0f));
    ReadMember(j, "voiceVolume", s.voiceVolume, at, Within(0.0f, 1.0f));
    ReadMember(j, "musicVolume", s.musicVolume, at, Within(0.0f, 1.0f));
    ReadMember(j, "brightness", s.brightness, at, Within(0.5f, 2.0f));
    ReadBindings(j, "keys", false, s.keys, at);
    ReadBindings(j, "pad", true, s.pad, at);
    ReadMember(j, "stickSensitivity", s.stickSensitivity, at, Within(0.1f, 5.0f));
    bool touch = false;
    // Read through a plain bool so the optional stays unset when the member is missing or
    // rejected.
    if (ReadMember(j, "touchControls", touch, at)) s.touchControls = touch;
    if (auto it = j.find("windowMode"); it != j.end()) {
        FieldScope scope(at, "windowMode");
        if (int i = ReadChoice(*it, kWindowModes, at); i >= 0) s.windowMode = static_cast<WindowMode>(i);
    }
    ReadMember(j, "resolutionScale", s.resolutionScale, at, Within(0.5f, 1.0f));
    ReadMember(j, "vsync", s.vsync, at);
    // One range cannot leave out 1 to 29, so those are refused separately: a cap of 15 passes the
    // first check, fails the second and leaves the default 240.
    int cap = s.frameCap;
    if (ReadMember(j, "frameCap", cap, at, Within(0, 360))) {
        if (cap == 0 || cap >= 30) s.frameCap = cap;
        else at.Fail("frameCap: expected 0 (no cap) or 30 to 360");
    }
    if (auto it = j.find("shadows"); it != j.end()) {
        FieldScope scope(at, "shadows");
        if (int i = ReadChoice(*it, kShadowQualities, at); i >= 0) s.shadows = static_cast<ShadowQuality>(i);
    }
    ReadMember(j, "captions", s.captions, at);
    ReadMember(j, "captionSize", s.captionSize, at, Within(16, 48));
    return s;
}

bool Save(const Settings& settings, const std::string& path) {
    std::string error;
    const std::size_t slash = path.rfind('/');
    // A bare file name has no slash and "/settings.json" has it at index 0; neither has a folder
    // to create.
    if (slash != std::string::npos && slash > 0 && !Files::MakeDirs(path.substr(0, slash), &error)) {
        Log::Error("Cannot keep the settings in {}: {}", path, error);
        return false;
    }
    if (!Files::WriteIfChanged(path, ToJson(settings), &error)) {
        Log::Error("Cannot write the settings to {}: {}", path, error);
        return false;
    }
    return true;
}

}  // namespace SettingsFile

}  // namespace engine
