/*
 * Builds a menu panel in code and ties it to one value, settings_, which is the source for what is
 * shown, applied and saved. Start loads that value and builds the widgets, which stay hidden until
 * Open. Buttons reach Step, Rebind, ResetDefaults and Close through named bindings; a change edits
 * settings_ and then runs Apply, Save and Refresh. Update works with the panel shut too: it sets
 * the camera's field of view, redraws the captions and, while a rebinding is pending, waits for a
 * key.
 */
#include "game/settings/SettingsScreen.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace engine;

namespace {

// Indexed by Row, so the order must follow the enum. A row added there without a name here would
// leave a null pointer that Build passes on as a string.
constexpr const char* kRowNames[SettingsScreen::RowCount] = {
    "Mouse sensitivity", "Invert Y", "Field of view", "Master volume", "Effects volume", "Voice volume",
    "Music volume", "Brightness", "Window (on restart)", "Vertical sync (on restart)", "Frame cap (on restart)",
    "Shadows", "Captions", "Caption size"};

// What each action is called on the screen.
std::string ActionLabel(const std::string& action) {
    static const std::pair<const char*, const char*> labels[] = {
        {"MoveForward", "Move forward"}, {"MoveBack", "Move back"}, {"MoveLeft", "Move left"},
        {"MoveRight", "Move right"},     {"Jump", "Jump"},          {"Fire1", "Fire"},
        {"Submit", "Confirm"},           {"Cancel", "Pause / back"}, {"Use", "Pick up / use"},
        {"Drop", "Drop"},                {"Door", "Door"},          {"Lock", "Lock"},
        {"Drink", "Drink"},              {"Hints", "Hints"}};
    for (const auto& [a, l] : labels)
        if (action == a) return l;
    // An action without an entry shows its own name, so a new one still gets a readable row.
    return action;
}

const Color kText{0.9f, 0.85f, 0.72f, 1};
const Color kConflict{0.95f, 0.35f, 0.3f, 1};
const Color kButton{0.35f, 0.12f, 0.12f, 1};

GameObject* Element(World& world, const std::string& name, Transform& parent, Vec2 anchor, Vec2 position, Vec2 size) {
    GameObject* o = world.CreateObject(name, &parent);
    o->SetLayer(Layers::NameToLayer("UI"));
    auto* r = o->AddComponent<RectTransform>();
    // Both anchors get the same point, so position and size are plain numbers relative to one spot
    // of the parent.
    r->anchorMin = r->anchorMax = anchor;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return o;
}

Text* Label(World& world, const std::string& name, Transform& parent, Vec2 anchor, Vec2 position, Vec2 size,
            const std::string& text, int fontSize, const char* alignment = "left") {
    GameObject* o = Element(world, name, parent, anchor, position, size);
    auto* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = kText;
    t->alignment = alignment;
    return t;
}

void Clickable(World& world, GameObject& screen, const std::string& name, Transform& parent, Vec2 anchor, Vec2 position,
               Vec2 size, const std::string& label, const char* operation, std::optional<int> arg) {
    GameObject* o = Element(world, name, parent, anchor, position, size);
    o->AddComponent<Image>()->color = kButton;
    auto* b = o->AddComponent<Button>();
    // The button finds its target by strings: the component type name and an operation name. Both
    // must match what is registered and what SettingsScreen::Reflect lists, and the compiler
    // checks neither.
    b->onClick.bindings.push_back({Ref<GameObject>(&screen), "SettingsScreen", operation, arg});
    Label(world, name + "Label", o->GetTransform(), {0.5f, 0.5f}, {0, 0}, size, label, 26, "center");
}

// Snaps to whole multiples of step, so repeated clicks don't pile up float error and a hand-edited
// value returns to the grid. With step 5, 62 stepped up gives 67 / 5 = 13.4, rounded to 13, so 65.
// The clamp comes last and holds the ends.
float Stepped(float v, float step, int dir, float lo, float hi) {
    return std::clamp(std::round((v + step * dir) / step) * step, lo, hi);
}

// Rounds rather than truncates, so a float a hair under 0.7 still reads 70%.
std::string Percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + "%"; }
std::string OnOff(bool v) { return v ? "On" : "Off"; }
std::string Times(float v) {
    char b[16];
    std::snprintf(b, sizeof b, "x%.1f", static_cast<double>(v));
    return b;
}

// Two names give "A, B"; an action with no key gives "-" so that its cell isn't blank.
std::string Joined(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
    return s.empty() ? "-" : s;
}

}  // namespace

// Load and Save both go through here, so they use the same file.
std::string SettingsScreen::Path() const { return settingsPath.empty() ? SettingsFile::DefaultPath() : settingsPath; }

// Refresh comes after Build because it writes into the labels Build creates; Apply needs the
// loaded values.
void SettingsScreen::Start() {
    settings_ = SettingsFile::Load(Path());
    Build();
    Apply();
    Refresh();
}

bool SettingsScreen::IsOpen() const { return panel_ && panel_->ActiveSelf(); }

// Does nothing until Build has made the panel. Refresh brings the labels up to date with settings_
// on each opening.
void SettingsScreen::Open() {
    if (!panel_) return;
    panel_->SetActive(true);
    Refresh();
}

void SettingsScreen::Close() {
    // Update keeps running with the panel shut, so a rebinding left pending would take the next
    // key pressed in play.
    rebinding_.reset();
    if (panel_) panel_->SetActive(false);
}

// The rows, the key column and the calibration picture, built once: every menu that places
// this component gets the same screen.
void SettingsScreen::Build() {
    World& world = GetWorld();
    // The panel is a child of this component's object, so hiding it leaves the component itself
    // running.
    GameObject* panel = Element(world, "SettingsPanel", GetTransform(), {0.5f, 0.5f}, {0, 0}, {1920, 1080});
    panel->AddComponent<Image>()->color = {0.03f, 0.025f, 0.03f, 0.96f};
    panel_ = Ref<GameObject>(panel);
    Transform& p = panel->GetTransform();
    Label(world, "SettingsTitle", p, {0.5f, 1}, {0, -50}, {800, 70}, "Settings", 52, "center");

    const float rowH = 42, top = -125;
    // Refresh finds a value label by its row number, so the list must start empty and be filled in
    // row order.
    values_.clear();
    for (int r = 0; r < RowCount; ++r) {
        const float y = top - rowH * static_cast<float>(r);
        const std::string n = "SettingsRow" + std::to_string(r);
        Label(world, n + "Name", p, {0, 1}, {330, y}, {460, rowH}, kRowNames[r], 28);
        // One int carries both row and direction: row 2 gets 4 for down and 5 for up, and Step(5)
        // takes it apart as 5 / 2 = 2 and an odd remainder.
        Clickable(world, GetGameObject(), n + "Down", p, {0, 1}, {620, y}, {48, 40}, "<", "Step", r * 2);
        values_.emplace_back(Label(world, n + "Value", p, {0, 1}, {760, y}, {220, rowH}, "", 28, "center"));
        Clickable(world, GetGameObject(), n + "Up", p, {0, 1}, {900, y}, {48, 40}, ">", "Step", r * 2 + 1);
    }

    bindings_.clear();
    const auto& actions = BindableActions();
    // The position in BindableActions is the shared key here: it orders bindings_ and is the
    // argument the Rebind button passes.
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const float y = top - rowH * static_cast<float>(i);
        const std::string n = "SettingsKey" + actions[i];
        Label(world, n + "Name", p, {0, 1}, {1180, y}, {300, rowH}, ActionLabel(actions[i]), 28);
        bindings_.emplace_back(Label(world, n + "Keys", p, {0, 1}, {1470, y}, {260, rowH}, "", 28, "center"));
        Clickable(world, GetGameObject(), n + "Rebind", p, {0, 1}, {1700, y}, {160, 40}, "Rebind", "Rebind",
                  static_cast<int>(i));
    }
    // Sits below the rows of the left column: the last of the 14 is at -125 - 42 * 13 = -671, this
    // text at -125 - 42 * 14.5 = -734.
    conflicts_ = Ref<Text>(Label(world, "SettingsConflicts", p, {0, 1}, {1400, top - rowH * 14.5f}, {800, 80}, "", 24));
    Clickable(world, GetGameObject(), "SettingsReset", p, {1, 0}, {-560, 70}, {360, 80}, "Reset to defaults",
              "ResetDefaults", std::nullopt);
    Clickable(world, GetGameObject(), "SettingsBack", p, {1, 0}, {-200, 70}, {280, 80}, "Back", "Close", std::nullopt);

    // The calibration picture: marks a little above black, shown as the brightness makes them.
    GameObject* picture = Element(world, "BrightnessPicture", p, {0, 0}, {560, 105}, {860, 140});
    picture->AddComponent<Image>()->color = {0, 0, 0, 1};
    brightnessPicture_ = Ref<GameObject>(picture);
    // Places the marks at x = -250, 0 and 250. Refresh colours them in child order, so they must
    // be created from darkest to lightest.
    for (int i = 0; i < 3; ++i)
        Element(world, "BrightnessMark" + std::to_string(i), picture->GetTransform(), {0.5f, 0.5f},
                {-250.0f + 250.0f * static_cast<float>(i), 15}, {110, 80})
            ->AddComponent<Image>();
    Label(world, "BrightnessHint", picture->GetTransform(), {0.5f, 0}, {0, 22}, {860, 36},
          "Adjust until the middle mark is barely visible", 24, "center");

    // The captions line sits on the canvas itself: it shows in play, with the panel shut.
    // A dark band behind it keeps it readable over the torch's light.
    GameObject* band = Element(world, "CaptionBand", GetTransform(), {0.5f, 0}, {0, 150}, {1000, 60});
    band->AddComponent<Image>()->color = {0, 0, 0, 0.65f};
    // Captions show during play and over menus, so the band must not catch clicks meant for what
    // lies under it.
    band->GetComponent<Image>()->raycastTarget = false;
    captionBand_ = Ref<GameObject>(band);
    captionLine_ = Ref<Text>(Label(world, "CaptionLine", band->GetTransform(), {0.5f, 0.5f}, {0, 0}, {1000, 60}, "", 28, "center"));
    captionLine_->color = Color::White();
    // The band waits for ShowCaptions to have text, the panel for Open.
    band->SetActive(false);
    panel->SetActive(false);
}

void SettingsScreen::Step(int arg) {
    const int row = arg / 2;
    // Even arguments step down, odd ones up. The on/off rows and the window mode have two states,
    // so there either arrow switches to the other.
    const int dir = arg % 2 ? 1 : -1;
    Settings& s = settings_;
    switch (row) {
        case MouseSensitivity: s.mouseSensitivity = Stepped(s.mouseSensitivity, 0.1f, dir, 0.1f, 5); break;
        case InvertY: s.invertY = !s.invertY; break;
        case FieldOfView: s.fieldOfView = Stepped(s.fieldOfView, 5, dir, 60, 110); break;
        case MasterVolume: s.masterVolume = Stepped(s.masterVolume, 0.1f, dir, 0, 1); break;
        case EffectsVolume: s.effectsVolume = Stepped(s.effectsVolume, 0.1f, dir, 0, 1); break;
        case VoiceVolume: s.voiceVolume = Stepped(s.voiceVolume, 0.1f, dir, 0, 1); break;
        case MusicVolume: s.musicVolume = Stepped(s.musicVolume, 0.1f, dir, 0, 1); break;
        case Brightness: s.brightness = Stepped(s.brightness, 0.1f, dir, 0.5f, 2); break;
        case WindowModeRow:
            s.windowMode = s.windowMode == WindowMode::Windowed ? WindowMode::Borderless : WindowMode::Windowed;
            break;
        case Vsync: s.vsync = !s.vsync; break;
        // Runs 30 to 360 in steps of 30, then no cap. From 360, up gives 390, which is past the
        // top and becomes 0; from 0, down gives 360 and up stays at 0; from 30, down is held at
        // 30.
        case FrameCap:
            // 0 (no cap) sits above the top of the range.
            if (s.frameCap == 0) s.frameCap = dir < 0 ? 360 : 0;
            else s.frameCap = s.frameCap + 30 * dir > 360 ? 0 : std::max(30, s.frameCap + 30 * dir);
            break;
        // The clamp keeps the cast within 0 to 2, which ValueText relies on when it uses the value
        // as an index into the quality names.
        case Shadows: s.shadows = static_cast<ShadowQuality>(std::clamp(static_cast<int>(s.shadows) + dir, 0, 2)); break;
        case Captions: s.captions = !s.captions; break;
        case CaptionSize: s.captionSize = std::clamp(s.captionSize + 4 * dir, 16, 48); break;
        // Returns before the calls below, so an unknown row neither applies nor writes anything.
        default: Log::Warning("SettingsScreen.Step: no row {}", row); return;
    }
    Apply();
    Save();
    Refresh();
}

void SettingsScreen::Rebind(int index) {
    // The index arrives from a button binding and is used later to index BindableActions, so it is
    // checked before it is stored.
    if (index < 0 || index >= static_cast<int>(BindableActions().size())) {
        Log::Warning("SettingsScreen.Rebind: no action {}", index);
        return;
    }
    // Asking again while another action waits simply moves the wait to the new one.
    rebinding_ = index;
    rebindArmed_ = false;
    Refresh();
}

void SettingsScreen::ResetDefaults() {
    // Replaces the whole value, so key bindings and settings without a row on this screen go back
    // to their defaults too.
    settings_ = Settings{};
    rebinding_.reset();
    Apply();
    Save();
    Refresh();
}

void SettingsScreen::Update() {
    // Set every frame rather than in Apply, so a camera that becomes the main one later gets the
    // value as well.
    if (Camera* camera = Camera::Main(GetWorld())) camera->fieldOfView = settings_.fieldOfView;
    ShowCaptions();
    if (!rebinding_) return;
    // Without this one-frame wait, a press that activated the Rebind button could be taken as the
    // new key.
    if (!rebindArmed_) {  // the frame of the click that asked
        rebindArmed_ = true;
        return;
    }
    const Input input = Input::Of(GetWorld());
    // If several keys go down in the same frame, the lowest in enum order wins, because the loop
    // returns at the first.
    for (std::size_t k = 0; k < KeyCount; ++k) {
        const Key key = static_cast<Key>(k);
        if (!input.GetKeyDown(key)) continue;
        // The new key replaces the action's whole list, so an action that had two keys ends up
        // with one. Another action using the same key keeps it, and Refresh then marks the pair as
        // a conflict. Escape leaves the list alone but still ends the wait.
        if (key != Key::Escape) settings_.keys[BindableActions()[static_cast<std::size_t>(*rebinding_)]] = {std::string(KeyName(key))};
        rebinding_.reset();
        Apply();
        Save();
        Refresh();
        return;
    }
}

// Pushes settings_ to the running systems; a world without input or audio skips that part. Window
// mode, vertical sync and frame cap are not touched here, which is why their rows say "on
// restart". Field of view and captions are read from settings_ each frame by Update.
void SettingsScreen::Apply() {
    World& world = GetWorld();
    if (auto* input = world.GetSystem<InputSystem>()) {
        ApplyBindings(settings_, input->State());
        ApplyLook(settings_, input->State());
    }
    if (AudioSystem* audio = AudioSystem::Of(world)) {
        audio->SetMasterVolume(settings_.masterVolume);
        audio->SetBusVolume(AudioBus::Effects, settings_.effectsVolume);
        audio->SetBusVolume(AudioBus::Voice, settings_.voiceVolume);
        audio->SetBusVolume(AudioBus::Music, settings_.musicVolume);
    }
    DisplayGamma::Set(settings_.brightness);
    QualitySettings::SetQualityLevel(static_cast<int>(settings_.shadows));
}

void SettingsScreen::Save() { SettingsFile::Save(settings_, Path()); }

// The text counterpart of Step: a new Row needs a case in both. An unknown row gives an empty
// string.
std::string SettingsScreen::ValueText(int row) const {
    const Settings& s = settings_;
    switch (row) {
        case MouseSensitivity: return Times(s.mouseSensitivity);
        case InvertY: return OnOff(s.invertY);
        case FieldOfView: return std::to_string(static_cast<int>(std::lround(s.fieldOfView)));
        case MasterVolume: return Percent(s.masterVolume);
        case EffectsVolume: return Percent(s.effectsVolume);
        case VoiceVolume: return Percent(s.voiceVolume);
        case MusicVolume: return Percent(s.musicVolume);
        case Brightness: return Percent(s.brightness);
        case WindowModeRow: return s.windowMode == WindowMode::Windowed ? "Windowed" : "Borderless";
        case Vsync: return OnOff(s.vsync);
        // A cap of 0 means no limit, so it is shown as a word and not as a number.
        case FrameCap: return s.frameCap == 0 ? "None" : std::to_string(s.frameCap);
        case Shadows: return QualitySettings::Names()[static_cast<std::size_t>(s.shadows)];
        case Captions: return OnOff(s.captions);
        case CaptionSize: return std::to_string(s.captionSize);
        default: return {};
    }
}

void SettingsScreen::Refresh() {
    // Bounded by the labels that exist as well as by RowCount, so a call before Build passes over
    // the empty list.
    for (int r = 0; r < RowCount && r < static_cast<int>(values_.size()); ++r)
        if (Text* t = values_[static_cast<std::size_t>(r)].Get()) t->text = ValueText(r);

    const auto conflicts = FindConflicts(settings_);
    const auto& actions = BindableActions();
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        Text* t = bindings_[i].Get();
        if (!t) continue;
        // An action clashes if it is on either side of a conflicting pair, so both rows turn red.
        const bool clash = std::any_of(conflicts.begin(), conflicts.end(), [&](const BindingConflict& c) {
            return c.first == actions[i] || c.second == actions[i];
        });
        // The prompt replaces the key list only in the row being rebound; ending the wait and
        // refreshing brings the keys back.
        t->text = rebinding_ && *rebinding_ == static_cast<int>(i) ? "Press a key..." : Joined(KeysOf(settings_, actions[i]));
        t->color = clash ? kConflict : kText;
    }
    if (Text* t = conflicts_.Get()) {
        std::string text;
        for (const auto& c : conflicts)
            text += (text.empty() ? "" : "\n") + c.key + " is bound to both " + ActionLabel(c.first) + " and " +
                    ActionLabel(c.second);
        t->text = text;
        t->color = kConflict;
    }
    // The marks as the lit picture would show them under this gamma (the UI itself is not lit).
    if (GameObject* picture = brightnessPicture_.Get()) {
        // Each level is raised to 1 / brightness: the middle 0.06 stays 0.06 at brightness 1,
        // rises to about 0.245 at 2 and falls to 0.0036 at 0.5. Step keeps brightness at 0.5 or
        // more, clear of a division by zero.
        const float levels[] = {0.035f, 0.06f, 0.1f};
        int i = 0;
        for (Transform* child : picture->GetTransform().Children()) {
            Image* image = child->GetGameObject().GetComponent<Image>();
            // The hint text is also a child of the picture but has no Image, so it is passed over
            // without using up a level.
            if (!image || i >= 3) continue;
            const float v = std::pow(levels[i++], 1.0f / settings_.brightness);
            image->color = {v, v, v, 1};
        }
    }
}

// Rebuilds the text from the audio system each frame, so a caption goes as soon as it leaves that
// list. With captions off the text stays empty, which hides the band.
void SettingsScreen::ShowCaptions() {
    Text* line = captionLine_.Get();
    if (!line) return;
    std::string text;
    if (settings_.captions)
        if (AudioSystem* audio = AudioSystem::Of(GetWorld()))
            for (const Caption& c : audio->Captions()) {
                // The first caption with a given text wins, along with its direction.
                if (text.find(c.text) != std::string::npos) continue;  // one line per kind of sound
                text += (text.empty() ? "" : "\n") + c.text + (c.direction.empty() ? "" : " (" + c.direction + ")");
            }
    line->text = text;
    line->fontSize = settings_.captionSize;
    GameObject* band = captionBand_.Get();
    if (!band) return;
    // Switches the band only when its state has to change, not on every frame.
    if (band->ActiveSelf() != !text.empty()) band->SetActive(!text.empty());
    // Lines are newlines plus one. Two captions at size 28 give a height of 2 * 28 * 1.4 + 16 =
    // 94.4; the band and its text get the same size so they stay aligned.
    const auto lines = static_cast<float>(1 + std::count(text.begin(), text.end(), '\n'));
    const Vec2 size{1000, lines * static_cast<float>(settings_.captionSize) * 1.4f + 16};
    if (auto* r = band->GetComponent<RectTransform>()) r->sizeDelta = size;
    if (auto* r = line->GetGameObject().GetComponent<RectTransform>()) r->sizeDelta = size;
}
