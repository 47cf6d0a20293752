#pragma once
// The ad objects a publisher holds: a banner view, an interstitial and a rewarded ad.
// Each is made with Create and kept by shared_ptr. Letting go of one does not stop it:
// a load under way still finishes and an ad on screen still reports its close and
// reward to the listener. Destroy stops it for good (loads cancelled, its picture
// removed, no more calls to its listener).
#include "engine/services/ads/AdRequest.h"
#include "engine/services/ads/AdTypes.h"

#include <memory>
#include <string>

namespace engine::ads {

class AdObject : public std::enable_shared_from_this<AdObject> {
public:
    virtual ~AdObject() = default;
    AdObject(const AdObject&) = delete;
    AdObject& operator=(const AdObject&) = delete;

    AdFormat Format() const { return format_; }
    const std::string& AdUnitId() const { return adUnitId_; }

    void SetListener(AdListener listener) { listener_ = std::move(listener); }
    const AdListener& Listener() const { return listener_; }

    // Asks the network for an ad; the answer comes later as loaded or failedToLoad.
    void Load(const AdRequest& request);
    // An ad is ready to show (a shown full-screen ad is used up).
    bool IsLoaded() const { return loaded_; }
    bool IsLoading() const { return loading_; }
    void Destroy();
    bool IsDestroyed() const { return destroyed_; }

protected:
    AdObject(AdFormat format, std::string adUnitId) : format_(format), adUnitId_(std::move(adUnitId)) {}

private:
    friend class AdNetwork;
    AdFormat format_;
    std::string adUnitId_;
    AdListener listener_;
    bool loaded_ = false;
    bool loading_ = false;
    bool destroyed_ = false;
};

class InterstitialAd : public AdObject {
public:
    static std::shared_ptr<InterstitialAd> Create(std::string adUnitId);
    // Covers the screen with the ad if one is loaded; otherwise failedToShow.
    void Show();

private:
    explicit InterstitialAd(std::string id) : AdObject(AdFormat::Interstitial, std::move(id)) {}
};

class RewardedAd : public AdObject {
public:
    static std::shared_ptr<RewardedAd> Create(std::string adUnitId);
    // Covers the screen with the video if one is loaded; otherwise failedToShow. The
    // reward is earned once the video has run to its end.
    void Show();

private:
    explicit RewardedAd(std::string id) : AdObject(AdFormat::Rewarded, std::move(id)) {}
};

class BannerView : public AdObject {
public:
    static std::shared_ptr<BannerView> Create(std::string adUnitId, AdSize size, BannerPosition position);

    AdSize Size() const { return size_; }
    BannerPosition Position() const { return position_; }
    // A loaded banner is on screen while visible (it is visible until hidden, as soon
    // as it has loaded).
    void Show();
    void Hide();
    bool IsVisible() const { return visible_; }

private:
    friend class AdNetwork;
    BannerView(std::string id, AdSize size, BannerPosition position)
        : AdObject(AdFormat::Banner, std::move(id)), size_(size), position_(position) {}
    AdSize size_;
    BannerPosition position_;
    bool visible_ = true;
};

}  // namespace engine::ads
