/*
 * Holds the screen size, graphics device, quality level and gamma in file-local variables behind
 * static getters and setters. The setters clamp what they store, so readers can use the values as
 * they come.
 */
#include "engine/render/Screen.h"

#include <algorithm>

namespace engine {

namespace {
int g_width = 1280, g_height = 720, g_refresh = 60;
std::string g_deviceName = "None";
int g_deviceMemory = 0;
// An index into QualitySettings::Names(), so the start level 2 is "High".
int g_quality = 2;
}  // namespace

int Screen::Width() { return g_width; }
int Screen::Height() { return g_height; }
int Screen::RefreshRate() { return g_refresh; }
void Screen::Set(int width, int height, int refreshRate) {
    // At least one pixel each way, so an aspect ratio never divides by zero: Set(0, 0, -5) stores
    // 1 x 1 @ 0Hz.
    g_width = std::max(width, 1);
    g_height = std::max(height, 1);
    g_refresh = std::max(refreshRate, 0);
}
std::string Screen::CurrentResolutionText() {
    return std::to_string(g_width) + " x " + std::to_string(g_height) + " @ " + std::to_string(g_refresh) + "Hz";
}

// The reference stays valid across Set, but the text behind it changes then.
const std::string& GraphicsDevice::Name() { return g_deviceName; }
int GraphicsDevice::MemorySizeMB() { return g_deviceMemory; }
void GraphicsDevice::Set(std::string name, int memoryMB) {
    g_deviceName = std::move(name);
    g_deviceMemory = std::max(memoryMB, 0);
}

const std::vector<std::string>& QualitySettings::Names() {
    static const std::vector<std::string> names{"Low", "Medium", "High"};
    return names;
}
int QualitySettings::GetQualityLevel() { return g_quality; }
void QualitySettings::SetQualityLevel(int level) {
    // Level 7 becomes 2 and -1 becomes 0; CurrentName indexes the list unchecked and relies on
    // this.
    g_quality = std::clamp(level, 0, static_cast<int>(Names().size()) - 1);
}
namespace {
float g_gamma = 1;
}
float DisplayGamma::Get() { return g_gamma; }
void DisplayGamma::Set(float gamma) { g_gamma = std::clamp(gamma, 0.5f, 2.0f); }

const std::string& QualitySettings::CurrentName() { return Names()[static_cast<std::size_t>(g_quality)]; }

}  // namespace engine
