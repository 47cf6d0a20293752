#pragma once
// The advertising network the game talks to: a simulation of our own standing in for a
// phone's ad SDK, so the game's ad code runs, and can be tested, on a desktop.
//
// Time is real time (the frame's unscaled time), so ads go on loading and counting down
// while the game's time scale is 0. Every answer (initialisation done, an ad loaded or
// failed, opened, closed, a reward) is queued and delivered on the main thread at the
// start of the next frame by AdsSystem, never inside the call that caused it; Post may
// be called from any thread. A full-screen ad is a real overlay of UI objects on top of
// everything, kept across scene loads while it is shown; a banner is a strip at the top
// or bottom of the screen.
#include "engine/core/GameObject.h"
#include "engine/services/ads/AdObjects.h"
#include "engine/services/ads/AdSettings.h"
#include "engine/services/ads/Mediation.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Text;
class World;
}  // namespace engine

namespace engine::ads {

// One request as it reached the network, with the consent in force when it was sent.
struct RequestRecord {
    AdFormat format;
    std::string adUnitId;
    std::map<std::string, std::string> extras;
    double time = 0;
    std::optional<bool> beaconGdprConsent;
    std::optional<HearthDataUse> hearthDataUse;
};

class AdNetwork {
public:
    static AdNetwork& Get();

    // Back to a fresh process with these settings: nothing initialised, nothing loading,
    // nothing queued, no consent given, the request log empty, any ad on screen removed,
    // no creative.
    void Reset(AdNetworkSettings settings = {});
    AdNetworkSettings& Settings() { return settings_; }
    // Replaces the settings with those of the file (defaults where it says nothing).
    void LoadSettings(const std::string& path);
    // What the ads shown from now on say.
    void SetCreative(AdCreative creative) { creative_ = std::move(creative); }
    const AdCreative& Creative() const { return creative_; }

    // ---- what the publisher calls ----
    // Starts the network; `done` gets the adapter states once it is ready. Calling it
    // again reports again without starting anything new.
    void Initialize(std::function<void(const InitializationStatus&)> done);
    bool IsInitialized() const { return initialized_; }
    int InitializeCalls() const { return initializeCalls_; }

    // ---- failures on demand ----
    void FailNextLoads(AdFormat format, int count, AdError error = AdError::NoFill(), std::string adUnitId = {});
    void FailNextShows(AdFormat format, int count, AdError error, std::string adUnitId = {});

    // ---- the frame ----
    // Moves the network's clock on: finishes initialisation and loads that are due and
    // counts the ad on screen down.
    void Advance(double realSeconds);
    // Runs the answers queued before this call, in order (main thread). Answers queued
    // by those handlers wait for the next call.
    void DeliverCallbacks();
    // Queues a call for the main thread; safe from any thread.
    void Post(std::function<void()> call);
    std::size_t QueuedCallbacks() const;
    double Clock() const { return clock_; }
    // The world adverts are shown in: that of the AdsSystem whose frame ran last, until
    // that world goes away (ClearScreen). Without one, a show fails.
    void SetScreen(World& world) { screen_ = &world; }
    void ClearScreen(const World& world) {
        if (screen_ == &world) screen_ = nullptr;
    }

    // ---- what is on screen and what happened ----
    // The full-screen overlay's root while an ad (or a tapped banner's page) covers the screen.
    GameObject* FullScreenOverlay() const;
    const AdObject* FullScreenAd() const { return shown_ ? shown_->ad.get() : nullptr; }
    // The most recent requests, oldest first (kRequestsKept at most: a long session asks
    // for thousands), and how many each ad unit made in all.
    static constexpr std::size_t kRequestsKept = 256;
    const std::deque<RequestRecord>& Requests() const { return requests_; }
    int RequestCount(const std::string& adUnitId) const;
    std::optional<bool> BeaconGdprConsent() const { return beaconConsent_; }
    std::optional<ads::HearthDataUse> HearthConsent() const { return hearthDataUse_; }

    // ---- used by the ad objects, the overlay and the mediation calls ----
    void Load(AdObject& ad, const AdRequest& request);
    void Show(AdObject& ad);
    void Destroy(AdObject& ad);
    void SetBannerVisible(BannerView& banner, bool visible);
    void CloseFullScreen(GameObject& overlayRoot);
    void BannerTapped(GameObject& strip);
    void SetBeaconGdprConsent(bool consent) { beaconConsent_ = consent; }
    void SetHearthDataUse(ads::HearthDataUse use) { hearthDataUse_ = use; }

private:
    struct PendingLoad {
        std::shared_ptr<AdObject> ad;
        double due;
    };
    struct PendingInit {
        std::function<void(const InitializationStatus&)> done;
        double due;
    };
    struct Shown {
        std::shared_ptr<AdObject> ad;
        Ref<GameObject> root;
        Ref<Text> countdown;
        Ref<Button> close;
        double remaining = 0;
        bool finished = false;     // the countdown has run out
        bool rewardHeld = false;   // earned, to be reported after the close
        bool bannerPage = false;   // the page behind a tapped banner
    };
    struct Strip {
        std::weak_ptr<BannerView> banner;
        Ref<GameObject> root;
    };

    AdNetwork() = default;
    // Queues `report` for `ad`'s listener; dropped if the ad is destroyed meanwhile.
    void Report(const std::shared_ptr<AdObject>& ad, std::function<void(const AdListener&)> report);
    void Resolve(const std::shared_ptr<AdObject>& ad);
    std::optional<AdError> TakeFailure(AdFormat format, const std::string& adUnitId, bool onShow);
    void CountDown(double seconds);
    void EndShown();
    void PlaceStrip(BannerView& banner);
    Strip* FindStrip(const AdObject& ad);
    void PruneStrips();

    AdNetworkSettings settings_;
    World* screen_ = nullptr;
    double clock_ = 0;
    bool initialized_ = false;
    int initializeCalls_ = 0;
    std::vector<PendingInit> pendingInits_;
    std::vector<PendingLoad> loads_;
    std::optional<Shown> shown_;
    std::vector<Strip> strips_;
    std::deque<RequestRecord> requests_;
    std::map<std::string, int> requestCounts_;
    std::optional<bool> beaconConsent_;
    std::optional<ads::HearthDataUse> hearthDataUse_;
    AdCreative creative_;

    mutable std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
};

}  // namespace engine::ads
