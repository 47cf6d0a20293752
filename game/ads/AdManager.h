#pragma once
// The game's one advertising facade. A manager placed in an early scene initialises the
// advertising network once per run, gives the two mediation networks the game's consent,
// builds one ad unit per configured identifier, and offers static operations the rest of
// the game calls without holding a reference. It survives scene loads; a manager in a
// scene loaded later removes itself.
#include "game/ads/BannerAdPosition.h"
#include "game/ads/BannerObject.h"
#include "game/ads/InterstitialObject.h"
#include "game/ads/RewardedVideoObject.h"

#include "engine/core/Component.h"
#include "engine/services/ads/AdTypes.h"
#include "engine/scene/Reflect.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korvane {

class AdManager : public engine::Component {
public:
    // Settings of the deployment (scene values). Only the Android ones are used.
    std::string android_AppID;
    std::vector<std::string> Android_arrayOfBannerID;
    std::vector<std::string> Android_arrayOfInterstitialID;
    std::vector<std::string> Android_arrayOfRewardedVideoID;
    std::string iOS_AppID;
    std::vector<std::string> iOS_arrayOfBannerID;
    std::vector<std::string> iOS_arrayOfInterstitialID;
    std::vector<std::string> iOS_arrayOfRewardedVideoID;

    // Shared by the whole run.
    static engine::Ref<AdManager> instance;
    static std::string appID;
    static std::vector<std::string> arrayOfBannerID;
    static std::vector<std::string> arrayOfInterstitialID;
    static std::vector<std::string> arrayOfRewardedVideoID;
    // Filled once, when the network is ready; never cleared or reordered.
    static std::vector<std::unique_ptr<BannerObject>> arrayOfBanners;
    static std::vector<std::unique_ptr<InterstitialObject>> arrayOfInititials;
    static std::vector<std::unique_ptr<RewardedVideoObject>> arrayOfRewardedVideo;

    void Awake() override;
    void Start() override;

    // Shows the first banner unit at the top or bottom, after hiding the one showing.
    static void ShowBanner(BannerAdPosition bannerAdPosition);
    // Hides the first banner unit that is showing.
    static void HideBanner();
    // Shows the first loaded interstitial; none loaded: logged, nothing waits for one.
    static void ShowInterstitial();
    static bool isInterstitialAvailable();
    // Shows the first loaded rewarded video; `rc` (may be empty) runs when the reward is
    // earned. None loaded: logged, and `rc` never runs.
    static void ShowRewardBasedVideo(std::function<void()> rc);
    static bool isRewardedVideoAvailable();

    // Forgets the shared state as a new process would start with none (tests).
    static void ResetShared();

    static void Reflect(engine::TypeBuilder<AdManager>& t) {
        t.Field("android_AppID", &AdManager::android_AppID)
            .Field("Android_arrayOfBannerID", &AdManager::Android_arrayOfBannerID)
            .Field("Android_arrayOfInterstitialID", &AdManager::Android_arrayOfInterstitialID)
            .Field("Android_arrayOfRewardedVideoID", &AdManager::Android_arrayOfRewardedVideoID)
            .Field("iOS_AppID", &AdManager::iOS_AppID)
            .Field("iOS_arrayOfBannerID", &AdManager::iOS_arrayOfBannerID)
            .Field("iOS_arrayOfInterstitialID", &AdManager::iOS_arrayOfInterstitialID)
            .Field("iOS_arrayOfRewardedVideoID", &AdManager::iOS_arrayOfRewardedVideoID);
    }

private:
    void InitAdmob();
    static void OnInitializationComplete(AdManager& manager, const engine::ads::InitializationStatus& status);
    static void SetupBanners();
    static void RequestInterstitialAds(AdManager& host);
    static void RequestRewardBasedVideoAds(AdManager& host);
};

}  // namespace Korvane
