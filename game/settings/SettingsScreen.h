#pragma once
// The settings screen, a panel any menu can open: put an object with a Canvas and this
// component in the scene (it builds its own rows under that object, hidden) and bind a
// button to SettingsScreen.Open. It loads the player's settings file at start, applies it
// to the input map, the sound buses, the camera and the picture, and writes it back on
// every change. It also shows the captions line while captions are on.
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/settings/Settings.h"
#include "engine/ui/Graphics.h"

#include <optional>
#include <string>
#include <vector>

class SettingsScreen : public engine::Component {
public:
    // Where the settings live; empty: $XDG_CONFIG_HOME/wronghouse/settings.json.
    std::string settingsPath;

    // One line each, in the order the screen shows them (the left column).
    // Only what the game applies is listed; raw motion, head-bob, stick sensitivity and the
    // touch switch stay in the file until the game has something for them to set.
    enum Row {
        MouseSensitivity, InvertY, FieldOfView, MasterVolume, EffectsVolume, VoiceVolume, MusicVolume, Brightness,
        WindowModeRow, Vsync, FrameCap, Shadows, Captions, CaptionSize, RowCount
    };

    void Start() override;
    void Update() override;

    void Open();
    void Close();
    // Steps row (arg / 2) down (even arg) or up (odd arg), then applies and saves.
    void Step(int arg);
    // Waits for the next key, which becomes action `index` of BindableActions (Escape: keep).
    void Rebind(int index);
    void ResetDefaults();

    const engine::Settings& Current() const { return settings_; }
    bool IsOpen() const;
    // The action waiting for its key, if any.
    std::optional<int> Rebinding() const { return rebinding_; }

    static void Reflect(engine::TypeBuilder<SettingsScreen>& t) {
        t.Field("settingsPath", &SettingsScreen::settingsPath);
        t.Operation("Open", &SettingsScreen::Open)
            .Operation("Close", &SettingsScreen::Close)
            .Operation("Step", &SettingsScreen::Step)
            .Operation("Rebind", &SettingsScreen::Rebind)
            .Operation("ResetDefaults", &SettingsScreen::ResetDefaults);
    }

private:
    std::string Path() const;
    void Build();
    void Apply();
    void Save();
    void Refresh();
    void ShowCaptions();
    std::string ValueText(int row) const;

    engine::Settings settings_;
    engine::Ref<engine::GameObject> panel_;
    engine::Ref<engine::GameObject> brightnessPicture_;
    std::vector<engine::Ref<engine::Text>> values_;    // by Row
    std::vector<engine::Ref<engine::Text>> bindings_;  // by bindable action
    engine::Ref<engine::Text> conflicts_;
    engine::Ref<engine::GameObject> captionBand_;
    engine::Ref<engine::Text> captionLine_;
    std::optional<int> rebinding_;
    bool rebindArmed_ = false;  // the click that asked has passed
    float baseFieldOfView_ = 0;
};
