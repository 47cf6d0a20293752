#pragma once
// One banner ad unit. Every Show replaces the banner view with a new one at the asked
// position and loads a fresh banner; banners are never retried.
#include "game/ads/AdUnitSupport.h"
#include "game/ads/BannerAdPosition.h"

#include "engine/services/ads/AdObjects.h"

#include <memory>
#include <string>

namespace Korvane {

class BannerObject : public AdUnitBase {
public:
    std::string advertisementID;
    std::shared_ptr<engine::ads::BannerView> bannerView;
    bool isBannerLoaded = false;  // a banner has loaded and not been closed since
    bool isBannerShown = false;   // requested or shown, and not hidden or closed since

    void SetAdvertisementIDTo(const std::string& id) { advertisementID = id; }
    engine::ads::AdRequest CreateAdRequest() const { return BuildAdRequest(); }
    void RequestBanner(BannerAdPosition position);
    bool IsLoaded() const { return isBannerLoaded; }
    bool IsShowing() const { return isBannerShown; }
    void Show(BannerAdPosition position);
    void Hide();

private:
    void HandleAdLoaded();
    void HandleAdFailedToLoad(const engine::ads::AdError& error);
    void HandleAdOpened();
    void HandleAdClosed();
};

}  // namespace Korvane
