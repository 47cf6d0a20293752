#include "game/ads/DemoCalling.h"

#include "engine/platform/Log.h"
#include "game/ads/AdManager.h"

namespace Korvane {

void DemoCalling::ShowBanner() { AdManager::ShowBanner(BannerAdPosition::TOP); }

void DemoCalling::HideBanner() { AdManager::HideBanner(); }

void DemoCalling::ShowInterstitial() { AdManager::ShowInterstitial(); }

void DemoCalling::ShowRewardBasedVideo() {
    // The test button's reward is only the log line; the call keeps this component by
    // reference so a reward that arrives after the button's scene has gone runs nothing.
    engine::Ref<DemoCalling> self(this);
    AdManager::ShowRewardBasedVideo([self] {
        if (DemoCalling* demo = self.Get()) demo->CompletedMethod();
    });
}

void DemoCalling::CompletedMethod() { engine::Log::Info("Rewarded Complete."); }

}  // namespace Korvane
