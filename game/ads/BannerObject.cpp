/*
 * Keeps one banner view per unit and tracks its state through the network's callbacks. Show goes
 * through RequestBanner, which replaces the view and starts a load, so the view exists by the time
 * it is told to show. The shown flag follows requests and hides, not loads, and it is what the
 * manager's HideBanner looks at.
 */
#include "game/ads/BannerObject.h"

#include "engine/platform/Log.h"

namespace Korvane {

using namespace engine::ads;

void BannerObject::RequestBanner(BannerAdPosition position) {
    if (bannerView) bannerView->Destroy();
    bannerView = BannerView::Create(advertisementID, AdSize::FullWidth(),
                                    position == BannerAdPosition::TOP ? BannerPosition::Top : BannerPosition::Bottom);
    AdListener listener;
    listener.loaded = Guard([this] { HandleAdLoaded(); });
    listener.failedToLoad = Guard([this](const AdError& e) { HandleAdFailedToLoad(e); });
    listener.opening = Guard([this] { HandleAdOpened(); });
    listener.closed = Guard([this] { HandleAdClosed(); });
    // Attached before Load so that no answer can arrive without a handler.
    bannerView->SetListener(std::move(listener));
    bannerView->Load(CreateAdRequest());
    // Set without waiting for the load, so a banner still on its way can already be found and
    // hidden.
    isBannerShown = true;
}

void BannerObject::Show(BannerAdPosition position) {
    RequestBanner(position);
    isBannerShown = true;
    bannerView->Show();
}

void BannerObject::Hide() {
    if (!isBannerShown) return;
    if (bannerView) bannerView->Hide();
    // The view itself is kept; the next request destroys it.
    isBannerShown = false;
}

void BannerObject::HandleAdLoaded() {
    isBannerLoaded = true;
    engine::Log::Info("HandleAdLoaded event received");
}

void BannerObject::HandleAdFailedToLoad(const AdError& error) {
    engine::Log::Info("HandleFailedToReceiveAd event received with message: " + error.ToString());
}

void BannerObject::HandleAdOpened() { engine::Log::Info("HandleAdOpened event received"); }

void BannerObject::HandleAdClosed() {
    isBannerLoaded = false;
    isBannerShown = false;
    engine::Log::Info("HandleAdClosed event received");
}

}  // namespace Korvane
