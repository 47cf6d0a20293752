#pragma once
// One rewarded-video ad unit: like the interstitial unit (retries, reload after close),
// and it runs the caller's action when the viewer earns the reward.
#include "game/ads/AdUnitSupport.h"

#include "engine/services/ads/AdObjects.h"

#include <functional>
#include <memory>
#include <string>

namespace Korvane {

class RewardedVideoObject : public AdUnitBase {
public:
    std::string advertisementID;
    std::shared_ptr<engine::ads::RewardedAd> rewardBasedVideo;
    // Run when the reward is earned; kept until the next successful Show replaces it.
    std::function<void()> receivedAction;
    int rewardedAdCounter = 0;
    int rewardedAdMaxCount = 5;

    void SetAdvertisementIDTo(const std::string& id) { advertisementID = id; }
    engine::ads::AdRequest CreateAdRequest() const { return BuildAdRequest(); }
    void RequestRewardBasedVideo();
    // The network's own flag; false before the first request.
    bool IsLoaded() const { return rewardBasedVideo && rewardBasedVideo->IsLoaded(); }
    // Shows the video if one is loaded; `action` (which may be empty) runs on the reward.
    void Show(std::function<void()> action);

private:
    engine::Routine sendRequest();
    void RetryLater();
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const engine::ads::AdError& error);
    void HandleRewardedAdFailedToShow(const engine::ads::AdError& error);
    void HandleUserEarnedReward(const engine::ads::Reward& reward);
    void HandleRewardedAdClosed();
};

}  // namespace Korvane
