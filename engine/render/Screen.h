#pragma once
// The screen as the game sees it: drawable size in pixels and refresh rate (set by the
// window each frame; headless runs report the size they were given), and the graphics
// device and quality level for diagnostics.
#include <string>
#include <vector>

namespace engine {

class Screen {
public:
    static int Width();
    static int Height();
    static int RefreshRate();  // Hz
    static void Set(int width, int height, int refreshRate);
    // "1280 x 720 @ 60Hz"
    static std::string CurrentResolutionText();
};

class GraphicsDevice {
public:
    static const std::string& Name();  // "llvmpipe (LLVM 15.0.6, 256 bits)", or "None" headless
    static int MemorySizeMB();          // 0 when the driver does not say
    static void Set(std::string name, int memoryMB);
};

// Named quality levels; the renderer reads the current one (shadow map size, shadows on).
class QualitySettings {
public:
    static const std::vector<std::string>& Names();  // "Low", "Medium", "High"
    static int GetQualityLevel();
    static void SetQualityLevel(int level);  // clamped to the known levels
    static const std::string& CurrentName();
};

// The player's brightness: a gamma applied to the lit picture, 0.5..2 (clamped); 1 leaves
// the picture as the scene's look makes it.
class DisplayGamma {
public:
    static float Get();
    static void Set(float gamma);
};

}  // namespace engine
