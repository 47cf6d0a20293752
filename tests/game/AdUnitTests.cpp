// The banner, interstitial and rewarded-video units against the simulated network:
// requests and their "npa" extra, loading, showing, the retry arithmetic and its waits
// in game time, the reward and the event log lines.
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/services/ads/AdNetwork.h"
#include "engine/services/ads/AdScreens.h"
#include "engine/services/ads/AdsSystem.h"
#include "engine/ui/Ui.h"
#include "game/GameTypes.h"
#include "game/ads/BannerObject.h"
#include "game/ads/InterstitialObject.h"
#include "game/ads/RewardedVideoObject.h"

#include <gtest/gtest.h>

#include "support/FullScreenAd.h"
#include "support/WorldSteps.h"

#include <cmath>

using namespace engine;
using namespace engine::ads;
using namespace Korvane;

using testing_support::ClickClose;

namespace {

// Carries the units' retry waits, as the ad manager does in the game.
class WaitHost : public Component {};

// Load delay in seconds for all three formats. It is also part of the spacing between retries,
// because the wait starts only when the failure arrives.
constexpr double kLatency = 0.5;

// Drives the units directly, without an ad manager. The world owns the host object, and the units
// that retry are given its component through SetHost, so their waits advance only when Run or Tick
// advances the world.
class AdUnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        game::RegisterGameTypes();
        Registry::Get().Register<WaitHost>("WaitHost");
        world.AddSystem(std::make_unique<AdsSystem>());
        host = world.CreateObject("Host")->AddComponent<WaitHost>();
        ResetNetwork();
        PlayerPrefs::DeleteAll();
    }
    void TearDown() override {
        PlayerPrefs::DeleteAll();
        AdNetwork::Get().Reset();
        Log::SetConsole(true);
    }
    // Tests that loop over cases call this at the start of each pass, so that requests and planned
    // failures of one case don't count in the next. Changes made through Settings() have to come
    // after it. The reward of 5 "Hint" is the text the reward log lines are checked for.
    void ResetNetwork() {
        AdNetworkSettings s;
        s.banner = {kLatency, 1, 0};
        s.interstitial = {kLatency, 1, 5};
        s.rewarded = {kLatency, 1, 15};
        s.reward = {5, "Hint"};
        AdNetwork::Get().Reset(s);
    }
    void Run(double seconds, float dt = 0.1f) { testing_support::RunFor(world, seconds, dt); }
    int Lines(const std::string& text) const { return log.Count(LogLevel::Info, text); }
    // Matches only the start of a line, because the network's error text follows the prefix.
    int FailureLines(const std::string& prefix) const {
        int n = 0;
        for (const LogLine& l : log.Lines())
            if (l.text.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    // Returns the network times of one unit's requests in the order they were made; the
    // differences between neighbours are the retry spacing.
    std::vector<double> RequestTimes(const std::string& id) const {
        std::vector<double> times;
        for (const RequestRecord& r : AdNetwork::Get().Requests())
            if (r.adUnitId == id) times.push_back(r.time);
        return times;
    }

    World world;
    WaitHost* host = nullptr;
    LogCapture log;
};

// The extra depends on the value being exactly 1: an absent key, 0 and 2 all give a request
// without it. The requests are recorded during the calls themselves, so no frame has to run, and
// no unit needs a host because no failure can arrive.
TEST_F(AdUnitTest, EveryRequestOfEveryFormatCarriesNpaExactlyWhenGdprIsOne) {
    struct Case {
        const char* what;
        std::optional<int> gdpr;
        std::map<std::string, std::string> extras;
    };
    const std::vector<Case> cases = {
        {"key absent", std::nullopt, {}},
        {"GDPR 0", 0, {}},
        {"GDPR 1", 1, {{"npa", "1"}}},
        {"GDPR 2", 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetNetwork();
        PlayerPrefs::DeleteAll();
        // An empty optional leaves the key unset, which is a different case from storing 0.
        if (c.gdpr) PlayerPrefs::SetInt("GDPR", *c.gdpr);
        BannerObject banner;
        banner.SetAdvertisementIDTo("banner-1");
        InterstitialObject inter;
        inter.SetAdvertisementIDTo("inter-1");
        RewardedVideoObject video;
        video.SetAdvertisementIDTo("rv-1");
        banner.Show(BannerAdPosition::TOP);
        inter.RequestInterstitial();
        video.RequestRewardBasedVideo();
        ASSERT_EQ(AdNetwork::Get().Requests().size(), 3u);
        for (const RequestRecord& r : AdNetwork::Get().Requests()) EXPECT_EQ(r.extras, c.extras) << r.adUnitId;
    }
}

// Both full-screen units retry in the same way; the table drives either.
struct RetryUnit {
    const char* format;
    // Builds a fresh unit in the fixture's member, replacing the one from an earlier pass. It has
    // to run before the other callbacks, which read that member.
    std::function<void(Component*)> make;
    std::function<void()> request;
    std::function<int()> counter;
    // Shows the loaded ad and runs just past its configured time, 5.1 s for 5 or 15.1 s for 15,
    // and leaves the closing to the test.
    std::function<void()> showAndWatch;
    const char* failurePrefix;
    AdFormat adFormat;
};

class AdRetryTest : public AdUnitTest {
protected:
    // The callbacks capture the fixture, not a unit, so the table can be built while inter and
    // video are still empty. Each callback looks the unit up when it is called.
    std::vector<RetryUnit> Units() {
        return {
            {"interstitial",
             [this](Component* h) {
                 inter = std::make_unique<InterstitialObject>();
                 inter->SetHost(h);
                 inter->SetAdvertisementIDTo("unit-1");
             },
             [this] { inter->RequestInterstitial(); }, [this] { return inter->interstitialAdCounter; },
             [this] {
                 inter->Show();
                 Run(5.1);
             },
             "HandleFailedToReceiveAd event received with message: ", AdFormat::Interstitial},
            {"rewarded",
             [this](Component* h) {
                 video = std::make_unique<RewardedVideoObject>();
                 video->SetHost(h);
                 video->SetAdvertisementIDTo("unit-1");
             },
             [this] { video->RequestRewardBasedVideo(); }, [this] { return video->rewardedAdCounter; },
             [this] {
                 video->Show(nullptr);
                 Run(15.1);
             },
             "HandleRewardedAdFailedToLoad event received with message: ", AdFormat::Rewarded},
        };
    }
    // As members of the derived fixture, both units are destroyed before the world and host in the
    // base class.
    std::unique_ptr<InterstitialObject> inter;
    std::unique_ptr<RewardedVideoObject> video;
};

TEST_F(AdRetryTest, AUnitThatKeepsFailingRetriesSixTimesTenSecondsApartAndNoMore) {
    for (const RetryUnit& u : Units()) {
        SCOPED_TRACE(u.format);
        ResetNetwork();
        log.Clear();
        AdNetwork::Get().FailNextLoads(u.adFormat, -1);
        u.make(host);
        u.request();
        // Seven requests 10.5 s apart end with the last failure at about 63.5 s. The rest of the
        // 200 s would reveal an eighth request.
        Run(200);
        const auto times = RequestTimes("unit-1");
        ASSERT_EQ(times.size(), 7u);  // the first request and six retries
        for (std::size_t i = 1; i < times.size(); ++i)
            EXPECT_NEAR(times[i] - times[i - 1], 10 + kLatency, 0.15) << "retry " << i;
        EXPECT_EQ(FailureLines(u.failurePrefix), 7);  // every failure is logged, retried or not
        // The counter counts the retries granted, so the seventh failure is logged but leaves it
        // at 6.
        EXPECT_EQ(u.counter(), 6);
    }
}

// The counter reaches 3 and must return to 0 on the load. If it stayed at 3, only three retries
// would remain after the next failure, making 4 + 1 + 3 = 8 requests in place of the expected 11.
TEST_F(AdRetryTest, ASuccessfulLoadGivesTheNextRunOfFailuresSixRetriesAgain) {
    for (const RetryUnit& u : Units()) {
        SCOPED_TRACE(u.format);
        ResetNetwork();
        AdNetwork::Get().FailNextLoads(u.adFormat, 3);
        u.make(host);
        u.request();
        // Requests go out at about 0, 10.5, 21 and 31.5 s, and the fourth loads at 32 s, within
        // the 40.
        Run(40);
        EXPECT_EQ(RequestTimes("unit-1").size(), 4u);  // three failures, the fourth loads
        EXPECT_EQ(u.counter(), 0);
        // The ad already loaded is not affected; the failures begin with the request made when it
        // closes.
        AdNetwork::Get().FailNextLoads(u.adFormat, -1);
        u.showAndWatch();
        ASSERT_TRUE(ClickClose());  // closing requests the next ad at once
        Run(200);
        EXPECT_EQ(RequestTimes("unit-1").size(), 4u + 1u + 6u);
    }
}

TEST_F(AdRetryTest, RetryWaitsStandStillWhileTheGameIsPaused) {
    for (const RetryUnit& u : Units()) {
        SCOPED_TRACE(u.format);
        ResetNetwork();
        AdNetwork::Get().FailNextLoads(u.adFormat, 1);
        u.make(host);
        u.request();
        Run(1);  // the failure has arrived; the wait has begun
        world.GetTime().SetTimeScale(0);
        // Thirty seconds is three times the wait, so a retry timed by the real clock would have
        // gone out during the pause.
        Run(30);
        EXPECT_EQ(RequestTimes("unit-1").size(), 1u);
        world.GetTime().SetTimeScale(1);
        // About half a second of the ten was used before the pause. The remaining 9.5 s finish the
        // wait, which shows that it resumes and does not start over.
        Run(9.5);
        EXPECT_EQ(RequestTimes("unit-1").size(), 2u);
    }
}

// The host outlives the unit, so a wait can still come to its end there. It must then find the
// unit gone and make no request.
TEST_F(AdRetryTest, AUnitGoneBeforeItsWaitEndsRequestsNothing) {
    for (const RetryUnit& u : Units()) {
        SCOPED_TRACE(u.format);
        ResetNetwork();
        AdNetwork::Get().FailNextLoads(u.adFormat, 1);
        u.make(host);
        u.request();
        Run(1);
        // Only one of the two belongs to the current pass; resetting both spares the test from
        // asking which.
        inter.reset();
        video.reset();
        Run(20);
        EXPECT_EQ(AdNetwork::Get().Requests().size(), 1u);
    }
}

TEST_F(AdUnitTest, InterstitialLoadsShowsAndReloadsAtOnceWhenClosed) {
    InterstitialObject unit;
    unit.SetHost(host);
    unit.SetAdvertisementIDTo("inter-1");
    EXPECT_FALSE(unit.IsLoaded());  // no network object yet
    unit.Show();                    // nothing to show: nothing happens
    unit.RequestInterstitial();
    EXPECT_FALSE(unit.IsLoaded());
    Run(0.6);
    EXPECT_TRUE(unit.IsLoaded());
    EXPECT_EQ(Lines("HandleAdLoaded event received"), 1);

    unit.Show();
    EXPECT_NE(AdNetwork::Get().FullScreenOverlay(), nullptr);
    EXPECT_EQ(Lines("HandleAdOpened event received"), 0);  // the answer comes with the next frame
    Run(5.1);
    EXPECT_EQ(Lines("HandleAdOpened event received"), 1);
    // Kept because closing makes the unit request a new ad into the same field, and the old one is
    // still examined below.
    auto shown = unit.interstitial;
    ASSERT_TRUE(ClickClose());
    // One short frame is enough to deliver the close and send the next request, but far below the
    // 0.5 s load delay. That is why the Show below finds no loaded ad.
    world.Tick(0.016f);
    EXPECT_EQ(Lines("HandleAdClosed event received"), 1);
    EXPECT_EQ(AdNetwork::Get().RequestCount("inter-1"), 2);
    EXPECT_TRUE(shown->IsDestroyed());  // the shown one is destroyed when the next is requested
    unit.Show();                        // the next one is still loading
    EXPECT_EQ(AdNetwork::Get().FullScreenOverlay(), nullptr);
    Run(0.6);
    EXPECT_TRUE(unit.IsLoaded());
}

// The network may deliver the reward on either side of the close, and the close already requests
// the next video. The stored action must survive that request, or the late reward would have no
// action to run.
TEST_F(AdUnitTest, RewardRunsTheStoredActionOnceWhenItArrivesBeforeOrAfterTheClose) {
    for (bool afterClose : {false, true}) {
        SCOPED_TRACE(afterClose ? "reward after close" : "reward before close");
        ResetNetwork();
        log.Clear();
        AdNetwork::Get().Settings().rewardAfterClose = afterClose;
        RewardedVideoObject unit;
        unit.SetHost(host);
        unit.SetAdvertisementIDTo("rv-1");
        unit.RequestRewardBasedVideo();
        Run(0.6);
        int runs = 0;
        unit.Show([&] { ++runs; });
        Run(15.1);
        ASSERT_TRUE(ClickClose());
        // Leaves time for a reward that comes after the close and for the 0.5 s load of the next
        // video, which is checked below.
        Run(1);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(Lines("HandleRewardedAdRewarded event received for 5 Hint"), 1);
        EXPECT_EQ(Lines("HandleRewardedAdClosed event received"), 1);
        EXPECT_EQ(AdNetwork::Get().RequestCount("rv-1"), 2);  // the next video was asked for at the close
        EXPECT_TRUE(unit.IsLoaded());
        EXPECT_TRUE(unit.receivedAction);  // kept until the next successful Show
    }
}

// Three shows in turn: the first finds no ad and drops its action, the second stores its action
// but is closed before the reward is earned, and the third is watched to the end. The null passed
// to the third must replace the stored action; otherwise the reward would run it and runs would be
// 1.
TEST_F(AdUnitTest, RewardedShowWithoutActionPlaysAndOnlyLogsTheReward) {
    RewardedVideoObject unit;
    unit.SetHost(host);
    unit.SetAdvertisementIDTo("rv-1");
    int runs = 0;
    unit.Show([&] { ++runs; });  // not loaded: the action is not even kept
    EXPECT_FALSE(unit.receivedAction);
    unit.RequestRewardBasedVideo();
    Run(0.6);
    unit.Show([&] { ++runs; });
    ASSERT_TRUE(ClickClose());  // closed early
    Run(0.6);
    unit.Show(nullptr);
    Run(15.1);
    ASSERT_TRUE(ClickClose());
    Run(0.2);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(unit.receivedAction);
    EXPECT_EQ(Lines("HandleRewardedAdRewarded event received for 5 Hint"), 1);
}

// A failed show counts like a failed load: the counter goes to 1 and a new request follows after
// ten seconds. With 0.5 s for loading, the unit is ready at about 10.5 s, inside the 10.6 s run,
// and the load sets the counter back to 0.
TEST_F(AdUnitTest, RewardedShowFailureFollowsTheRetryPath) {
    RewardedVideoObject unit;
    unit.SetHost(host);
    unit.SetAdvertisementIDTo("rv-1");
    unit.RequestRewardBasedVideo();
    Run(0.6);
    AdNetwork::Get().FailNextShows(AdFormat::Rewarded, 1, AdError::Network());
    int runs = 0;
    unit.Show([&] { ++runs; });
    world.Tick(0.016f);
    EXPECT_EQ(Lines("HandleRewardedAdFailedToShow event received with message: "
                    "The network could not be reached (code 2)"),
              1);
    EXPECT_EQ(unit.rewardedAdCounter, 1);
    Run(10.6);
    EXPECT_EQ(AdNetwork::Get().RequestCount("rv-1"), 2);
    EXPECT_TRUE(unit.IsLoaded());
    EXPECT_EQ(unit.rewardedAdCounter, 0);
    EXPECT_EQ(runs, 0);
}

TEST_F(AdUnitTest, BannerShowReplacesTheViewAtTheNewPositionAndHideWorksOnce) {
    BannerObject unit;
    unit.SetAdvertisementIDTo("banner-1");
    EXPECT_FALSE(unit.IsShowing());
    unit.Show(BannerAdPosition::TOP);
    // Showing means that a banner has been asked for, so it is true at once, while IsLoaded waits
    // for the network's answer.
    EXPECT_TRUE(unit.IsShowing());
    EXPECT_FALSE(unit.IsLoaded());
    Run(0.6);
    EXPECT_TRUE(unit.IsLoaded());
    EXPECT_EQ(Lines("HandleAdLoaded event received"), 1);
    auto top = unit.bannerView;
    EXPECT_EQ(top->Position(), BannerPosition::Top);
    EXPECT_TRUE(top->Size().IsFullWidth());

    // Moving a banner costs a new request: the old view is destroyed and another is made at the
    // new position, which brings the count to 2.
    unit.Show(BannerAdPosition::BOTTOM);
    EXPECT_TRUE(top->IsDestroyed());
    EXPECT_EQ(unit.bannerView->Position(), BannerPosition::Bottom);
    EXPECT_EQ(AdNetwork::Get().RequestCount("banner-1"), 2);
    Run(0.6);
    GameObject* strip = world.Find(kBannerName);
    ASSERT_NE(strip, nullptr);
    unit.Hide();
    EXPECT_FALSE(unit.IsShowing());
    EXPECT_FALSE(strip->ActiveInHierarchy());
    unit.Hide();  // already hidden: nothing
    EXPECT_FALSE(strip->ActiveInHierarchy());
    EXPECT_TRUE(unit.IsLoaded());  // hiding does not unload
}

// Closing the page that the tap opened clears both the loaded and the shown state. Hide differs,
// as it clears only the shown state.
TEST_F(AdUnitTest, BannerTappedAndClosedIsNeitherLoadedNorShown) {
    BannerObject unit;
    unit.SetAdvertisementIDTo("banner-1");
    unit.Show(BannerAdPosition::BOTTOM);
    Run(0.6);
    ASSERT_TRUE(Ui::Click(*world.Find(kBannerName)));
    world.Tick(0.016f);
    EXPECT_EQ(Lines("HandleAdOpened event received"), 1);
    ASSERT_TRUE(ClickClose());
    world.Tick(0.016f);
    EXPECT_EQ(Lines("HandleAdClosed event received"), 1);
    EXPECT_FALSE(unit.IsLoaded());
    EXPECT_FALSE(unit.IsShowing());
}

TEST_F(AdUnitTest, BannerLoadFailureIsLoggedAndNeverRetried) {
    AdNetwork::Get().FailNextLoads(AdFormat::Banner, -1);
    BannerObject unit;
    unit.SetAdvertisementIDTo("banner-1");
    unit.Show(BannerAdPosition::TOP);
    // Three times the ten-second wait of the full-screen units, so a retry of that kind would
    // appear in the request count.
    Run(30);
    EXPECT_EQ(Lines("HandleFailedToReceiveAd event received with message: No ad to show (code 3)"), 1);
    EXPECT_EQ(AdNetwork::Get().RequestCount("banner-1"), 1);
    EXPECT_TRUE(unit.IsShowing());  // still counts as asked for: the next Show asks anew
    EXPECT_EQ(world.Find(kBannerName), nullptr);
}

}  // namespace
