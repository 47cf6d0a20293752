/*
 * Keeps one interstitial loaded ahead of use by chaining requests from the network's callbacks. A
 * close requests the next ad at once, a failed load requests it after a wait run on the host, and
 * a successful load restores the full number of retries. Each request replaces the ad object and
 * gives the new one its own listener.
 */
#include "game/ads/InterstitialObject.h"

#include "engine/platform/Log.h"

namespace Korvane {

using namespace engine::ads;

void InterstitialObject::RequestInterstitial() {
    if (interstitial) interstitial->Destroy();
    interstitial = InterstitialAd::Create(advertisementID);
    AdListener listener;
    listener.loaded = Guard([this] { HandleAdLoaded(); });
    listener.failedToLoad = Guard([this](const AdError& e) { HandleAdFailedToLoad(e); });
    listener.opening = Guard([this] { HandleAdOpened(); });
    listener.closed = Guard([this] { HandleAdClosed(); });
    interstitial->SetListener(std::move(listener));
    interstitial->Load(CreateAdRequest());
}

void InterstitialObject::Show() {
    // Does nothing when no ad is ready; IsLoaded also covers the null pointer before the first
    // request.
    if (IsLoaded()) interstitial->Show();
}

engine::Routine InterstitialObject::sendInterstitalRequest() {
    co_await engine::WaitForSeconds(10);
    RequestInterstitial();
}

void InterstitialObject::HandleAdLoaded() {
    interstitialAdCounter = 0;
    engine::Log::Info("HandleAdLoaded event received");
}

void InterstitialObject::HandleAdFailedToLoad(const AdError& error) {
    // With the maximum at 5, failures that find the counter at 0 to 5 each start a wait, making
    // six retries; the seventh failure in a row finds 6 and starts none.
    if (interstitialAdCounter <= interstitialAdMaxCount) {
        StartWait(sendInterstitalRequest());
        interstitialAdCounter += 1;
    }
    engine::Log::Info("HandleFailedToReceiveAd event received with message: " + error.ToString());
}

void InterstitialObject::HandleAdOpened() { engine::Log::Info("HandleAdOpened event received"); }

void InterstitialObject::HandleAdClosed() {
    RequestInterstitial();
    engine::Log::Info("HandleAdClosed event received");
}

}  // namespace Korvane
