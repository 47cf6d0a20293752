/*
 * Takes adverts from start-up to the static calls the game makes. Awake copies the scene's
 * identifiers into shared lists, Start asks the network to initialise, and its callback turns
 * those lists into ad units. Until that callback has run the unit lists are empty, so the show
 * calls only log and the availability calls return false. Interstitial and rewarded units begin
 * loading as they are built, while a banner loads when it is shown. Reloading and retrying are
 * left to the units, which run their waits on the manager.
 */
#include "game/ads/AdManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/services/ads/AdNetwork.h"
#include "engine/services/ads/Mediation.h"

namespace Korvane {

engine::Ref<AdManager> AdManager::instance;
std::string AdManager::appID;
std::vector<std::string> AdManager::arrayOfBannerID;
std::vector<std::string> AdManager::arrayOfInterstitialID;
std::vector<std::string> AdManager::arrayOfRewardedVideoID;
std::vector<std::unique_ptr<BannerObject>> AdManager::arrayOfBanners;
std::vector<std::unique_ptr<InterstitialObject>> AdManager::arrayOfInititials;
std::vector<std::unique_ptr<RewardedVideoObject>> AdManager::arrayOfRewardedVideo;

void AdManager::Awake() {
    // Every new manager hands its settings on, even one about to remove itself.
    appID = android_AppID;
    // Units already built keep the identifiers they were given, so lists copied from a later
    // manager matter only if the network has not answered yet.
    arrayOfBannerID = Android_arrayOfBannerID;
    arrayOfInterstitialID = Android_arrayOfInterstitialID;
    arrayOfRewardedVideoID = Android_arrayOfRewardedVideoID;
    if (instance) {
        // A scene holding a manager was loaded again: one manager per run.
        GetWorld().Destroy(&GetGameObject());
        return;
    }
    instance = this;
    GetWorld().DontDestroyOnLoad(&GetGameObject());
}

void AdManager::Start() { InitAdmob(); }

void AdManager::InitAdmob() {
    engine::Ref<AdManager> self(this);
    engine::ads::AdNetwork::Get().Initialize([self](const engine::ads::InitializationStatus& status) {
        // The units need their manager to run their retry waits; without it there is
        // nothing left to build them for.
        if (AdManager* manager = self.Get()) OnInitializationComplete(*manager, status);
    });
}

void AdManager::OnInitializationComplete(AdManager& manager, const engine::ads::InitializationStatus& status) {
    for (const engine::ads::AdapterStatus& adapter : status.AdapterStatusMap()) {
        // Other states pass without a log line, and no state changes which units are built below.
        switch (static_cast<int>(adapter.state)) {
            case 0: engine::Log::Info("Adapter: " + adapter.name + " not ready."); break;
            case 1: engine::Log::Info("Adapter: " + adapter.name + " is initialized."); break;
            default: break;
        }
    }
    SetupBanners();
    RequestInterstitialAds(manager);
    RequestRewardBasedVideoAds(manager);
    engine::Log::Info("Admob Initialized");
    engine::ads::BeaconMediation::SetGdprConsent(true);
    engine::ads::HearthMediation::SetDataUse(engine::ads::HearthDataUse::NonBehavioral);
}

// Banners get neither a host nor a first request here: they have no retry wait to run, and Show
// makes the request.
void AdManager::SetupBanners() {
    for (const std::string& id : arrayOfBannerID) {
        auto banner = std::make_unique<BannerObject>();
        banner->SetAdvertisementIDTo(id);
        arrayOfBanners.push_back(std::move(banner));
    }
}

void AdManager::RequestInterstitialAds(AdManager& host) {
    for (const std::string& id : arrayOfInterstitialID) {
        auto unit = std::make_unique<InterstitialObject>();
        // The host goes in before the request, because a failed load starts its retry wait on the
        // host and without one the retry is dropped.
        unit->SetHost(&host);
        unit->SetAdvertisementIDTo(id);
        unit->RequestInterstitial();
        // The list holds pointers so that a unit stays at its address when the list grows; the
        // handlers set up by the request have captured that address.
        arrayOfInititials.push_back(std::move(unit));
    }
}

void AdManager::RequestRewardBasedVideoAds(AdManager& host) {
    for (const std::string& id : arrayOfRewardedVideoID) {
        auto unit = std::make_unique<RewardedVideoObject>();
        unit->SetHost(&host);
        unit->SetAdvertisementIDTo(id);
        unit->RequestRewardBasedVideo();
        arrayOfRewardedVideo.push_back(std::move(unit));
    }
}

void AdManager::ShowBanner(BannerAdPosition bannerAdPosition) {
    HideBanner();
    if (arrayOfBanners.empty()) {
        engine::Log::Info("Not A single Banner Ad Loaded Yet!");
        return;
    }
    // Only the first identifier is ever shown; it makes a fresh request each time.
    arrayOfBanners.front()->Show(bannerAdPosition);
}

void AdManager::HideBanner() {
    for (auto& banner : arrayOfBanners)
        if (banner->IsShowing()) {
            banner->Hide();
            return;
        }
}

void AdManager::ShowInterstitial() {
    // Earlier identifiers take priority: with three units of which the second and third are
    // loaded, the second is shown and the third stays ready for a later call.
    for (auto& unit : arrayOfInititials)
        if (unit->IsLoaded()) {
            unit->Show();
            return;
        }
    engine::Log::Info("Not A single Interstitial Ad Loaded Yet!");
}

bool AdManager::isInterstitialAvailable() {
    for (auto& unit : arrayOfInititials)
        if (unit->IsLoaded()) return true;
    return false;
}

void AdManager::ShowRewardBasedVideo(std::function<void()> rc) {
    for (auto& unit : arrayOfRewardedVideo)
        if (unit->IsLoaded()) {
            // Moving inside the loop is sound only because the return follows at once; a further
            // pass would hand on an emptied callback.
            unit->Show(std::move(rc));
            return;
        }
    engine::Log::Info("Not A single rewarded video Ad Loaded Yet!");
}

bool AdManager::isRewardedVideoAvailable() {
    for (auto& unit : arrayOfRewardedVideo)
        if (unit->IsLoaded()) return true;
    return false;
}

// Clearing the unit lists destroys the units, which stops their pending waits if the host still
// exists and makes their guarded handlers ignore late answers. With instance empty, the next
// manager to wake takes over.
void AdManager::ResetShared() {
    instance = nullptr;
    appID.clear();
    arrayOfBannerID.clear();
    arrayOfInterstitialID.clear();
    arrayOfRewardedVideoID.clear();
    arrayOfBanners.clear();
    arrayOfInititials.clear();
    arrayOfRewardedVideo.clear();
}

}  // namespace Korvane
