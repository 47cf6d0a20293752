/*
 * Loads a rewarded video, shows it with the caller's action and runs that action when the network
 * reports the reward. Closing requests the next video at once, while a failed load or a failed
 * show goes through RetryLater. The action is stored in the unit, not in the ad, so it survives
 * the replacement of the ad object.
 */
#include "game/ads/RewardedVideoObject.h"

#include "engine/platform/Log.h"

#include <fmt/format.h>

namespace Korvane {

using namespace engine::ads;

void RewardedVideoObject::RequestRewardBasedVideo() {
    // The previous video is let go of, not destroyed: a reward it reports late still counts.
    rewardBasedVideo = RewardedAd::Create(advertisementID);
    AdListener listener;
    listener.loaded = Guard([this] { HandleRewardedAdLoaded(); });
    listener.failedToLoad = Guard([this](const AdError& e) { HandleRewardedAdFailedToLoad(e); });
    listener.failedToShow = Guard([this](const AdError& e) { HandleRewardedAdFailedToShow(e); });
    listener.earnedReward = Guard([this](const Reward& r) { HandleUserEarnedReward(r); });
    listener.closed = Guard([this] { HandleRewardedAdClosed(); });
    rewardBasedVideo->SetListener(std::move(listener));
    rewardBasedVideo->Load(CreateAdRequest());
}

void RewardedVideoObject::Show(std::function<void()> action) {
    if (!IsLoaded()) return;
    // Stored before the video is shown, so the reward handler finds it. When nothing is loaded the
    // return above leaves the earlier action in place.
    receivedAction = std::move(action);
    rewardBasedVideo->Show();
}

engine::Routine RewardedVideoObject::sendRequest() {
    co_await engine::WaitForSeconds(10);
    RequestRewardBasedVideo();
}

// Load and show failures draw on the same counter: values 0 to 5 each allow a wait of 10 seconds,
// and at 6 no more are started until a load succeeds and resets it.
void RewardedVideoObject::RetryLater() {
    if (rewardedAdCounter <= rewardedAdMaxCount) {
        StartWait(sendRequest());
        rewardedAdCounter += 1;
    }
}

void RewardedVideoObject::HandleRewardedAdLoaded() {
    rewardedAdCounter = 0;
    engine::Log::Info("HandleRewardedAdLoaded event received");
}

void RewardedVideoObject::HandleRewardedAdFailedToLoad(const AdError& error) {
    RetryLater();
    engine::Log::Info("HandleRewardedAdFailedToLoad event received with message: " + error.ToString());
}

void RewardedVideoObject::HandleRewardedAdFailedToShow(const AdError& error) {
    RetryLater();
    engine::Log::Info("HandleRewardedAdFailedToShow event received with message: " + error.ToString());
}

// The action is not cleared after it runs, so each reward report calls whichever action is stored
// at that moment; an empty one is skipped.
void RewardedVideoObject::HandleUserEarnedReward(const Reward& reward) {
    // A copy: the action may show another video, which replaces receivedAction.
    if (auto action = receivedAction) action();
    engine::Log::Info(fmt::format("HandleRewardedAdRewarded event received for {} {}", reward.amount, reward.type));
}

void RewardedVideoObject::HandleRewardedAdClosed() {
    // Leaves receivedAction alone, so a reward reported after the close can still run it.
    RequestRewardBasedVideo();
    engine::Log::Info("HandleRewardedAdClosed event received");
}

}  // namespace Korvane
