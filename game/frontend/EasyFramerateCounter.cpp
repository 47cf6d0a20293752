/*
 * Shows a smoothed frame rate in a text element, rebuilding the whole string each frame while
 * visible. The machine and quality descriptions are cached by BuildDescriptions at start and
 * whenever the key shows the counter again, so a changed resolution or quality level appears after
 * switching it off and on.
 */
#include "game/frontend/EasyFramerateCounter.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/render/Screen.h"

#include <climits>

const char* EasyFramerateCounter::ColorTag(int fps) {
    if (fps >= 45) return "<color=#37e801>";
    if (fps < 25) return "<color=#e80101>";
    return "<color=#e8da01>";
}

void EasyFramerateCounter::BuildDescriptions() {
    using engine::SystemInfo;
    pcSpecs = "CPU: " + SystemInfo::ProcessorType() + " " + std::to_string(SystemInfo::ProcessorCount()) + " cores \n" +
              "RAM: " + std::to_string(SystemInfo::SystemMemorySizeMB()) + " MB\n" + "GPU: " +
              engine::GraphicsDevice::Name() + " VRAM :" + std::to_string(engine::GraphicsDevice::MemorySizeMB());
    qualitySettings = "Quality Settings: " + engine::QualitySettings::CurrentName() + "\n" + "Display: " +
                      engine::Screen::CurrentResolutionText();
}

void EasyFramerateCounter::SetText(const std::string& text) {
    if (engine::Text* t = FramerateCounterText.Get()) t->text = text;
}

void EasyFramerateCounter::Start() { BuildDescriptions(); }

void EasyFramerateCounter::Update() {
    if (engine::Input::Of(GetWorld()).GetKeyUp(keyCode)) {
        if (visible) {
            visible = false;
            // Cleared once here, because Update returns early while hidden and would leave the
            // last reading on screen.
            SetText("");
        } else {
            visible = true;
            BuildDescriptions();
        }
    }
    if (!visible) return;
    // Moves a tenth of the way to the newest frame time: from 0.020 s, a 0.030 s frame gives 0.021
    // s. Unscaled time keeps the reading going while the game is paused.
    deltaTime += (Time().unscaledDeltaTime - deltaTime) * 0.1f;
    // A zero frame time (nothing measured yet) reads as 0 fps rather than an infinity
    // that no integer holds.
    const float rate = deltaTime > 0 ? 1.0f / deltaTime : 0.0f;
    // Converting a float beyond the int range is undefined, so large rates are capped first.
    const int fps = rate >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(rate);
    std::string text = PcSpecs ? pcSpecs : std::string();
    if (QualitySpecs) text += "\n\n" + qualitySettings + "\n\n";
    text += "FPS: " + std::string(ColorTag(fps)) + std::to_string(fps) + "</color>";
    SetText(text);
}
