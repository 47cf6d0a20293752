#pragma once
// The small values the advertising network hands around: formats, positions, sizes,
// errors, rewards, adapter states, and the listener an ad object reports to.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine::ads {

enum class AdFormat { Banner, Interstitial, Rewarded };
const char* FormatName(AdFormat format);  // "banner", "interstitial", "rewarded"

enum class BannerPosition { Top, Bottom };

// The words of the advert every full-screen ad and banner shows. They are the publisher's:
// the game hands its own to the network at start-up (AdNetwork::SetCreative).
struct AdCreative {
    std::string title;
    std::string tagline;
    std::string bannerText;
};

// Size of a banner in reference pixels. FullWidth spans the screen; its height (0 here)
// is picked by the network for the screen it lands on.
struct AdSize {
    int width = 0;   // 0: the full width of the screen
    int height = 0;  // 0: chosen by the network
    static AdSize FullWidth() { return {}; }
    bool IsFullWidth() const { return width == 0; }
    // The height a full-width banner gets on a screen this many reference pixels high.
    static int FullWidthHeightFor(float screenHeight);
};

enum class AdErrorCode { Internal = 0, InvalidRequest = 1, NetworkError = 2, NoFill = 3, NotReady = 4, AlreadyShowing = 5 };

struct AdError {
    AdErrorCode code = AdErrorCode::Internal;
    std::string message;

    static AdError NoFill() { return {AdErrorCode::NoFill, "No ad to show"}; }
    static AdError Network() { return {AdErrorCode::NetworkError, "The network could not be reached"}; }
    // "No ad to show (code 3)"
    std::string ToString() const;
};

struct Reward {
    double amount = 0;
    std::string type;
};

enum class AdapterState : int { NotReady = 0, Ready = 1 };

struct AdapterStatus {
    std::string name;
    AdapterState state = AdapterState::NotReady;
    std::string description;
};

// What initialisation reports: every mediation adapter and its state, in a fixed order.
class InitializationStatus {
public:
    InitializationStatus() = default;
    explicit InitializationStatus(std::vector<AdapterStatus> adapters) : adapters_(std::move(adapters)) {}
    const std::vector<AdapterStatus>& AdapterStatusMap() const { return adapters_; }

private:
    std::vector<AdapterStatus> adapters_;
};

// Whom an ad object tells about its life. Every member may be left empty. The calls
// always arrive on the main thread, at the start of a frame, never from inside the call
// that caused them.
struct AdListener {
    std::function<void()> loaded;
    std::function<void(const AdError&)> failedToLoad;
    std::function<void()> opening;  // a full-screen ad covers the screen (for a banner: it was tapped)
    std::function<void(const AdError&)> failedToShow;
    std::function<void(const Reward&)> earnedReward;  // rewarded ads only
    std::function<void()> closed;
};

}  // namespace engine::ads
