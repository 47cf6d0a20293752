/*
 * Forwards each ad object's operations to the single AdNetwork, which acts on the object passed in
 * and, as a friend class, can set its private state.
 */
#include "engine/services/ads/AdObjects.h"

#include "engine/services/ads/AdNetwork.h"

namespace engine::ads {

void AdObject::Load(const AdRequest& request) { AdNetwork::Get().Load(*this, request); }

void AdObject::Destroy() { AdNetwork::Get().Destroy(*this); }

// The constructor is private, so make_shared could not reach it. The shared_ptr made here also
// gives shared_from_this its owner, which an object built any other way would lack.
std::shared_ptr<InterstitialAd> InterstitialAd::Create(std::string adUnitId) {
    return std::shared_ptr<InterstitialAd>(new InterstitialAd(std::move(adUnitId)));
}

void InterstitialAd::Show() { AdNetwork::Get().Show(*this); }

std::shared_ptr<RewardedAd> RewardedAd::Create(std::string adUnitId) {
    return std::shared_ptr<RewardedAd>(new RewardedAd(std::move(adUnitId)));
}

void RewardedAd::Show() { AdNetwork::Get().Show(*this); }

std::shared_ptr<BannerView> BannerView::Create(std::string adUnitId, AdSize size, BannerPosition position) {
    return std::shared_ptr<BannerView>(new BannerView(std::move(adUnitId), size, position));
}

void BannerView::Show() { AdNetwork::Get().SetBannerVisible(*this, true); }

void BannerView::Hide() { AdNetwork::Get().SetBannerVisible(*this, false); }

}  // namespace engine::ads
