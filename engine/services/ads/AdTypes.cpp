#include "engine/services/ads/AdTypes.h"

#include <fmt/format.h>

namespace engine::ads {

const char* FormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
    }
    return "?";
}

int AdSize::FullWidthHeightFor(float screenHeight) {
    // The usual phone banner heights: small screens get the slim strip.
    if (screenHeight <= 400) return 32;
    if (screenHeight <= 720) return 50;
    return 90;
}

std::string AdError::ToString() const { return fmt::format("{} (code {})", message, static_cast<int>(code)); }

}  // namespace engine::ads
