/*
 * Plays the part of an ad network inside the engine, with its own clock, configurable delays and
 * failures, and overlays built in the game's World. Load queues a request, Advance moves the clock
 * and resolves what has fallen due, and Report posts the outcome to a queue that DeliverCallbacks
 * empties. Listeners hear nothing until that last step, so both Advance and DeliverCallbacks have
 * to be called regularly. At most one full-screen overlay is held, in shown_, beside the banner
 * strips in strips_. The mutex guards the callback queue and no other state.
 */
#include "engine/services/ads/AdNetwork.h"

#include "engine/platform/Random.h"
#include "engine/services/ads/AdScreens.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine::ads {

namespace {

// Slack for times summed from many small steps. Ten steps of 0.1 add up to 0.9999999999999999, and
// without it a load due at 1.0 would wait for one more step.
constexpr double kEpsilon = 1e-9;
// Reference height of the screen the ad canvases are laid out for.
constexpr float kReferenceHeight = 1080;

void DestroyObject(const Ref<GameObject>& ref) {
    if (GameObject* o = ref.Get()) o->GetWorld().Destroy(o);
}

}  // namespace

AdNetwork& AdNetwork::Get() {
    static AdNetwork network;
    return network;
}

void AdNetwork::Reset(AdNetworkSettings settings) {
    // The overlays are destroyed first, while shown_ and strips_ still hold the references to
    // them. Callbacks waiting in the queue are dropped without being run.
    if (shown_) DestroyObject(shown_->root);
    for (Strip& s : strips_) DestroyObject(s.root);
    shown_.reset();
    strips_.clear();
    loads_.clear();
    pendingInits_.clear();
    requests_.clear();
    requestCounts_.clear();
    {
        std::lock_guard lock(queueMutex_);
        queue_.clear();
    }
    settings_ = std::move(settings);
    creative_ = {};
    clock_ = 0;
    initialized_ = false;
    initializeCalls_ = 0;
    beaconConsent_.reset();
    hearthDataUse_.reset();
}

// Replaces the settings as a whole, including failures queued by FailNextLoads and FailNextShows,
// which are kept in settings_.failures.
void AdNetwork::LoadSettings(const std::string& path) { settings_ = ReadAdSettingsFile(path); }

// ---------------------------------------------------------------- initialisation

void AdNetwork::Initialize(std::function<void(const InitializationStatus&)> done) {
    ++initializeCalls_;
    // Each call gets its own answer. At clock 5 with a latency of 0.5 it falls due at 5.5; once
    // initialised it is due at once, but still waits for the next Advance.
    pendingInits_.push_back({std::move(done), clock_ + (initialized_ ? 0.0 : std::max(0.0, settings_.initLatency))});
}

// ---------------------------------------------------------------- failures on demand

void AdNetwork::FailNextLoads(AdFormat format, int count, AdError error, std::string adUnitId) {
    settings_.failures.push_back({format, count, std::move(error), std::move(adUnitId), false});
}

void AdNetwork::FailNextShows(AdFormat format, int count, AdError error, std::string adUnitId) {
    settings_.failures.push_back({format, count, std::move(error), std::move(adUnitId), true});
}

// Takes the first entry that matches; an empty unit id in an entry matches every unit. A count of
// 2 fails two calls and is then erased, 0 is skipped, and a negative count is never used up.
std::optional<AdError> AdNetwork::TakeFailure(AdFormat format, const std::string& adUnitId, bool onShow) {
    for (auto it = settings_.failures.begin(); it != settings_.failures.end(); ++it) {
        if (it->format != format || it->onShow != onShow || it->count == 0) continue;
        if (!it->adUnitId.empty() && it->adUnitId != adUnitId) continue;
        // Copied before the erase below, which would leave `it` invalid.
        AdError error = it->error;
        if (it->count > 0 && --it->count == 0) settings_.failures.erase(it);
        return error;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- the queue

void AdNetwork::Post(std::function<void()> call) {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(call));
}

std::size_t AdNetwork::QueuedCallbacks() const {
    std::lock_guard lock(queueMutex_);
    return queue_.size();
}

void AdNetwork::DeliverCallbacks() {
    std::vector<std::function<void()>> now;
    {
        std::lock_guard lock(queueMutex_);
        // The calls are swapped out and run without the lock, because a handler may call Load or
        // Show and so post again. What it posts waits for the next DeliverCallbacks instead of
        // blocking on the mutex or growing the list being walked.
        now.swap(queue_);
    }
    for (auto& call : now) call();
}

void AdNetwork::Report(const std::shared_ptr<AdObject>& ad, std::function<void(const AdListener&)> report) {
    Post([ad, report = std::move(report)] {
        // Tested on delivery, not on posting, so destroying an ad also silences reports already
        // queued for it. The captured pointer keeps the ad alive until then.
        if (ad->destroyed_) return;
        // A copy: the handler may replace the listener or let go of the ad.
        const AdListener listener = ad->listener_;
        report(listener);
    });
}

// ---------------------------------------------------------------- the clock

void AdNetwork::Advance(double realSeconds) {
    clock_ += std::max(0.0, realSeconds);

    std::vector<PendingInit> inits;
    for (auto it = pendingInits_.begin(); it != pendingInits_.end();) {
        if (it->due <= clock_ + kEpsilon) {
            inits.push_back(std::move(*it));
            it = pendingInits_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& init : inits) {
        // Set when the latency has passed, which is before the caller's callback is delivered.
        initialized_ = true;
        Post([done = std::move(init.done), status = InitializationStatus(settings_.adapters)] {
            if (done) done(status);
        });
    }

    // Loads answer in the order they fall due (and, when due together, as requested).
    std::vector<PendingLoad> due;
    for (auto it = loads_.begin(); it != loads_.end();) {
        if (it->due <= clock_ + kEpsilon) {
            due.push_back(std::move(*it));
            it = loads_.erase(it);
        } else {
            ++it;
        }
    }
    // One long step can cover several loads: those due at 0.3 and 0.1 answer as 0.1, then 0.3.
    std::stable_sort(due.begin(), due.end(), [](const PendingLoad& a, const PendingLoad& b) { return a.due < b.due; });
    for (auto& load : due) Resolve(load.ad);

    CountDown(realSeconds);
    PruneStrips();
}

// ---------------------------------------------------------------- loading

void AdNetwork::Load(AdObject& ad, const AdRequest& request) {
    if (ad.destroyed_) return;
    // Records the consent values as they stand at the time of the request; later changes do not
    // alter the entry.
    requests_.push_back({ad.format_, ad.adUnitId_, request.Extras(), clock_, beaconConsent_, hearthDataUse_});
    // Only the latest requests are kept, while the counts in requestCounts_ go on rising
    // regardless.
    if (requests_.size() > kRequestsKept) requests_.pop_front();
    ++requestCounts_[ad.adUnitId_];
    // A repeated Load replaces the one still waiting, so an ad has at most one load under way and
    // its latency starts afresh.
    std::erase_if(loads_, [&](const PendingLoad& l) { return l.ad.get() == &ad; });
    // A full-screen ad is replaced by the new one; a banner keeps its picture until then.
    if (ad.format_ != AdFormat::Banner) ad.loaded_ = false;
    ad.loading_ = true;
    loads_.push_back({ad.shared_from_this(), clock_ + std::max(0.0, settings_.For(ad.format_).loadLatency)});
}

// The order of the tests matters: an empty unit id fails without using up a forced failure, and a
// forced failure is settled without drawing a random number.
void AdNetwork::Resolve(const std::shared_ptr<AdObject>& ad) {
    ad->loading_ = false;
    std::optional<AdError> error;
    if (ad->adUnitId_.empty()) error = AdError{AdErrorCode::InvalidRequest, "The ad unit id is empty"};
    if (!error) error = TakeFailure(ad->format_, ad->adUnitId_, false);
    if (!error) {
        // With a fill rate of 0.3, a draw of 0.25 fills the request and a draw of 0.3 does not.
        const double fill = settings_.For(ad->format_).fillRate;
        // Draw only when the outcome is open, so a run with full fill takes no random numbers.
        if (fill <= 0 || (fill < 1 && Random::Value() >= fill)) error = AdError::NoFill();
    }
    if (error) {
        // A banner that fails to refresh stays loaded and keeps the strip it already shows.
        if (ad->format_ != AdFormat::Banner) ad->loaded_ = false;
        Report(ad, [e = *error](const AdListener& l) {
            if (l.failedToLoad) l.failedToLoad(e);
        });
        return;
    }
    ad->loaded_ = true;
    // The strip is placed before the report is posted, so it is already up when the handler runs,
    // provided there is a screen.
    if (ad->format_ == AdFormat::Banner) PlaceStrip(static_cast<BannerView&>(*ad));
    Report(ad, [](const AdListener& l) {
        if (l.loaded) l.loaded();
    });
}

void AdNetwork::Destroy(AdObject& ad) {
    if (ad.destroyed_) return;
    // Set first, as it makes every report still queued for this ad fall away.
    ad.destroyed_ = true;
    ad.loaded_ = false;
    ad.loading_ = false;
    std::erase_if(loads_, [&](const PendingLoad& l) { return l.ad.get() == &ad; });
    if (Strip* s = FindStrip(ad)) {
        DestroyObject(s->root);
        // Cleared so that PruneStrips below drops the entry.
        s->root = nullptr;
    }
    if (shown_ && shown_->ad.get() == &ad) {
        // This bypasses EndShown: an ad destroyed while on screen reports no close, and a reward
        // still held is not paid.
        DestroyObject(shown_->root);
        shown_.reset();
    }
    PruneStrips();
}

// ---------------------------------------------------------------- full-screen ads

void AdNetwork::Show(AdObject& ad) {
    if (ad.destroyed_ || ad.format_ == AdFormat::Banner) return;
    auto self = ad.shared_from_this();
    auto failShow = [&](AdError e) {
        Report(self, [e = std::move(e)](const AdListener& l) {
            if (l.failedToShow) l.failedToShow(e);
        });
    };
    // Each refusal here leaves loaded_ as it is, so an ad turned away because another is showing
    // can be shown later. An ad that is not ready does not use up a forced failure.
    if (!ad.loaded_) return failShow({AdErrorCode::NotReady, "The ad is not ready yet"});
    if (auto forced = TakeFailure(ad.format_, ad.adUnitId_, true)) return failShow(*forced);
    if (shown_) return failShow({AdErrorCode::AlreadyShowing, "Another ad is on screen"});
    World* world = screen_;
    if (!world) return failShow({AdErrorCode::Internal, "There is no screen to show the ad on"});

    ad.loaded_ = false;  // an ad is shown once
    const bool rewarded = ad.format_ == AdFormat::Rewarded;
    FullScreenParts parts = BuildFullScreen(*world, rewarded ? ScreenKind::Rewarded : ScreenKind::Interstitial, creative_);
    Shown s;
    s.ad = self;
    s.root = parts.root;
    s.countdown = parts.countdown;
    s.close = parts.close;
    s.remaining = std::max(0.0, settings_.For(ad.format_).countdown);
    // A rewarded video may be left at any time (without its reward); an interstitial
    // offers its close button once its countdown is over.
    parts.close->interactable = rewarded;
    shown_ = std::move(s);
    Report(self, [](const AdListener& l) {
        if (l.opening) l.opening();
    });
    // Fills in the countdown text at once. With a countdown of 0 it also finishes the ad right
    // here, after "opening" has been posted, so a reward cannot arrive ahead of it.
    CountDown(0);
}

void AdNetwork::CountDown(double seconds) {
    if (!shown_) return;
    if (!shown_->root) {
        // Something else removed the overlay: the ad is over all the same.
        EndShown();
        return;
    }
    Shown& s = *shown_;
    // A banner's page has no countdown, and a finished ad must not earn its reward a second time.
    if (s.bannerPage || s.finished) return;
    s.remaining -= seconds;
    const bool rewarded = s.ad->format_ == AdFormat::Rewarded;
    if (s.remaining <= kEpsilon) {
        s.finished = true;
        s.remaining = 0;
        if (Button* close = s.close.Get()) close->interactable = true;
        if (Text* text = s.countdown.Get()) text->text = rewarded ? "Reward earned" : "";
        if (rewarded) {
            // The reward is either posted now, ahead of the close, or held for EndShown to post
            // after it.
            if (settings_.rewardAfterClose) {
                s.rewardHeld = true;
            } else {
                Report(s.ad, [r = settings_.reward](const AdListener& l) {
                    if (l.earnedReward) l.earnedReward(r);
                });
            }
        }
        return;
    }
    // Rounded up, so 4.2 seconds left reads as 5 and the text never shows 0. Taking off the slack
    // keeps 3.0000000001 at 3 instead of 4.
    const int whole = static_cast<int>(std::ceil(s.remaining - kEpsilon));
    if (Text* text = s.countdown.Get())
        text->text = rewarded ? fmt::format("Reward in {}", whole) : fmt::format("Close in {}", whole);
}

void AdNetwork::CloseFullScreen(GameObject& overlayRoot) {
    // An overlay that is not the current one is just removed; no listener is told.
    if (!shown_ || shown_->root.Get() != &overlayRoot) {
        overlayRoot.GetWorld().Destroy(&overlayRoot);
        return;
    }
    // Until its countdown is over an interstitial has no way out.
    if (shown_->ad->format_ == AdFormat::Interstitial && !shown_->finished) return;
    EndShown();
}

void AdNetwork::EndShown() {
    if (!shown_) return;
    // Moved out and cleared first, so shown_ is already empty when the overlay is destroyed.
    Shown s = std::move(*shown_);
    shown_.reset();
    DestroyObject(s.root);
    Report(s.ad, [](const AdListener& l) {
        if (l.closed) l.closed();
    });
    // Posted after "closed", and the queue keeps that order. A rewarded ad left early has no
    // reward held and reports the close alone.
    if (s.rewardHeld)
        Report(s.ad, [r = settings_.reward](const AdListener& l) {
            if (l.earnedReward) l.earnedReward(r);
        });
}

GameObject* AdNetwork::FullScreenOverlay() const { return shown_ ? shown_->root.Get() : nullptr; }

int AdNetwork::RequestCount(const std::string& adUnitId) const {
    const auto it = requestCounts_.find(adUnitId);
    return it == requestCounts_.end() ? 0 : it->second;
}

// ---------------------------------------------------------------- banners

AdNetwork::Strip* AdNetwork::FindStrip(const AdObject& ad) {
    // The result points into strips_, so it must not be kept across a change to that list.
    for (Strip& s : strips_)
        if (auto b = s.banner.lock(); b.get() == &ad) return &s;
    return nullptr;
}

void AdNetwork::PruneStrips() {
    // A banner view nobody holds any more can never be hidden or destroyed: take its strip down.
    for (Strip& s : strips_)
        if (s.banner.expired()) DestroyObject(s.root);
    // Also drops a strip whose overlay is gone while its banner lives on; the next successful load
    // then builds a new one.
    std::erase_if(strips_, [](const Strip& s) { return s.banner.expired() || !s.root; });
}

void AdNetwork::PlaceStrip(BannerView& banner) {
    // An existing strip is reused as it is. Without a screen none is built, yet the load still
    // counts as successful, and a later load tries again.
    Strip* s = FindStrip(banner);
    if (!s || !s->root) {
        World* world = screen_;
        if (!world) return;
        // A height of 0 or less means the size is worked out from the reference screen height.
        const int height = banner.size_.height > 0 ? banner.size_.height : AdSize::FullWidthHeightFor(kReferenceHeight);
        GameObject* root = BuildBannerStrip(*world, banner.position_, height, creative_);
        if (s) {
            s->root = root;
        } else {
            strips_.push_back({std::static_pointer_cast<BannerView>(banner.shared_from_this()), root});
            s = &strips_.back();
        }
    }
    // Applies a hide or show that was asked for before the strip existed.
    if (GameObject* root = s->root.Get()) root->SetActive(banner.visible_);
}

void AdNetwork::SetBannerVisible(BannerView& banner, bool visible) {
    if (banner.destroyed_) return;
    // Remembered even without a strip, since PlaceStrip reads it when the banner loads.
    banner.visible_ = visible;
    if (Strip* s = FindStrip(banner))
        if (GameObject* root = s->root.Get()) root->SetActive(visible);
}

void AdNetwork::BannerTapped(GameObject& strip) {
    if (shown_) return;
    // The tapped object may sit below the canvas, while strips_ knows only the root, so the search
    // starts from there.
    GameObject& canvas = strip.GetTransform().Root().GetGameObject();
    for (Strip& s : strips_) {
        if (s.root.Get() != &canvas) continue;
        auto banner = s.banner.lock();
        if (!banner || banner->destroyed_) return;
        FullScreenParts parts = BuildFullScreen(strip.GetWorld(), ScreenKind::BannerPage, creative_);
        Shown shown;
        shown.ad = banner;
        shown.root = parts.root;
        shown.countdown = parts.countdown;
        shown.close = parts.close;
        // Marks the page as closable straight away; with bannerPage it also keeps CountDown from
        // touching it. Closing goes through EndShown, which reports "closed" to the banner's
        // listener.
        shown.finished = true;
        shown.bannerPage = true;
        shown_ = std::move(shown);
        Report(banner, [](const AdListener& l) {
            if (l.opening) l.opening();
        });
        return;
    }
}

}  // namespace engine::ads
