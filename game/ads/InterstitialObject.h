#pragma once
// One interstitial ad unit: loads as soon as it is requested, retries a failed load
// 10 seconds (of game time) later up to six times in a row, and loads the next
// interstitial as soon as one is closed.
#include "game/ads/AdUnitSupport.h"

#include "engine/services/ads/AdObjects.h"

#include <memory>
#include <string>

namespace Korvane {

class InterstitialObject : public AdUnitBase {
public:
    std::string advertisementID;
    std::shared_ptr<engine::ads::InterstitialAd> interstitial;
    int interstitialAdCounter = 0;   // retries since the last successful load
    int interstitialAdMaxCount = 5;  // a retry is made while the counter is at most this

    void SetAdvertisementIDTo(const std::string& id) { advertisementID = id; }
    engine::ads::AdRequest CreateAdRequest() const { return BuildAdRequest(); }
    void RequestInterstitial();
    // The network's own flag; false before the first request.
    bool IsLoaded() const { return interstitial && interstitial->IsLoaded(); }
    void Show();

private:
    engine::Routine sendInterstitalRequest();
    void HandleAdLoaded();
    void HandleAdFailedToLoad(const engine::ads::AdError& error);
    void HandleAdOpened();
    void HandleAdClosed();
};

}  // namespace Korvane
