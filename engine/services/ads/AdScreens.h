#pragma once
// What an advert looks like on screen, built from the engine's UI objects so the UI
// drawer shows it like any other canvas and tests can inspect it.
//
// Full-screen ad ("AdOverlay"): a canvas above everything, an opaque full-screen backdrop
// that takes every touch, the creative's title and tagline in a frame clear of the screen's
// top band, a countdown text and a close button in the frame's top right corner whose
// binding calls AdOverlay.Close.
// Banner: a canvas ("AdBannerCanvas") holding a full-width strip ("AdBanner") at the top
// or bottom, showing the creative's banner text; tapping the strip calls
// AdBannerStrip.Click, which opens the advert's page full screen.
#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/services/ads/AdTypes.h"
#include "engine/scene/Reflect.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace engine::ads {

// Canvas orders of the ad layers: above any canvas a scene is likely to use.
constexpr int kFullScreenAdSortingOrder = 32000;
constexpr int kBannerSortingOrder = 31000;

class AdOverlay : public Component {
public:
    // The close button's operation: ends the ad (an overlay the network no longer knows,
    // such as one read back from a scene dump, just removes itself).
    void Close();

    static void Reflect(TypeBuilder<AdOverlay>& t) { t.Operation("Close", &AdOverlay::Close); }
};

class AdBannerStrip : public Component {
public:
    void Click();

    static void Reflect(TypeBuilder<AdBannerStrip>& t) { t.Operation("Click", &AdBannerStrip::Click); }
};

enum class ScreenKind { Interstitial, Rewarded, BannerPage };

struct FullScreenParts {
    GameObject* root = nullptr;
    Text* countdown = nullptr;
    Button* close = nullptr;
};

// Names of the overlay's objects, for input scripts and the autoplay bot.
inline constexpr const char* kOverlayName = "AdOverlay";
inline constexpr const char* kCloseButtonName = "AdCloseButton";
inline constexpr const char* kCountdownName = "AdCountdown";
inline constexpr const char* kBannerName = "AdBanner";
inline constexpr const char* kBannerCanvasName = "AdBannerCanvas";

FullScreenParts BuildFullScreen(World& world, ScreenKind kind, const AdCreative& creative);
// Returns the banner's canvas (the strip is its child).
GameObject* BuildBannerStrip(World& world, BannerPosition position, int height, const AdCreative& creative);

// Registers AdOverlay and AdBannerStrip (again: no effect).
void RegisterAdTypes();

}  // namespace engine::ads
