// The simulated advertising network: answers queued for the start of the next frame,
// real-time loading, fill and failures on demand, the full-screen and banner overlays,
// consent noted with each request, and its settings file.
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/services/ads/AdNetwork.h"
#include "engine/services/ads/AdScreens.h"
#include "engine/services/ads/AdsSystem.h"
#include "engine/EngineTypes.h"
#include "engine/scene/Assets.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Ui.h"
#include "support/FullScreenAd.h"
#include "support/TempDir.h"
#include "support/WorldSteps.h"

#include <gtest/gtest.h>

#include <thread>

using namespace engine;
using namespace engine::ads;

namespace {

// Writes down every call an ad object makes to its listener, in order.
struct Recorder {
    std::vector<std::string> calls;
    // Gets one entry per failed load or failed show, in order of arrival. Its positions match
    // those of calls only when nothing but failures was recorded, so an index into one is not an
    // index into the other.
    std::vector<AdError> errors;
    std::vector<Reward> rewards;

    // The handlers capture this Recorder by pointer, so it has to stay alive and in the same place
    // for as long as an answer may still reach the ad. Copying or moving it would leave the
    // handlers writing to the old object.
    AdListener Listener() {
        AdListener l;
        l.loaded = [this] { calls.push_back("loaded"); };
        l.failedToLoad = [this](const AdError& e) {
            calls.push_back("failedToLoad");
            errors.push_back(e);
        };
        l.opening = [this] { calls.push_back("opening"); };
        l.failedToShow = [this](const AdError& e) {
            calls.push_back("failedToShow");
            errors.push_back(e);
        };
        l.earnedReward = [this](const Reward& r) {
            calls.push_back("earnedReward");
            rewards.push_back(r);
        };
        l.closed = [this] { calls.push_back("closed"); };
        return l;
    }
};

using Calls = std::vector<std::string>;

// The publisher's words; the network shows whatever it was handed.
const AdCreative kCreative{"Test Advert", "A line about the test advert.", "Test Advert - tap here"};

// Each test gets a new fixture object and so a new world, but the network is reached through
// AdNetwork::Get() and is shared by the whole process. It moves on when the world is ticked,
// through the AdsSystem added in SetUp, so without a Tick or a Run no answer arrives.
class AdNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        RegisterEngineTypes();
        world.AddSystem(std::make_unique<AdsSystem>());
        ResetNetwork();
    }
    // A fresh network for each case of a table.
    void ResetNetwork() {
        AdNetworkSettings s;
        s.initLatency = 0.5;
        // The three numbers are the load latency in seconds, the fill rate and the countdown in
        // seconds. A fill rate of 1 keeps chance out of the tests, and the 0.2 s latency is what
        // the many Run(0.3) calls are meant to outlast.
        s.banner = {0.2, 1, 0};
        s.interstitial = {0.2, 1, 5};
        s.rewarded = {0.2, 1, 15};
        s.reward = {10, "Coins"};
        AdNetwork::Get().Reset(s);
        AdNetwork::Get().SetCreative(kCreative);
    }
    // Runs while the world member still exists, so the shared network is reset before the objects
    // of that world go. Console logging is turned back on for whatever test follows.
    void TearDown() override {
        AdNetwork::Get().Reset();
        Log::SetConsole(true);
    }
    AdNetwork& Net() { return AdNetwork::Get(); }
    void Run(double seconds, float dt = 0.1f) { testing_support::RunFor(world, seconds, dt); }
    // Gives back an ad that is ready to show, with the "loaded" call already wiped from the
    // recorder, so that callers' expected lists begin at "opening". It relies on the load latency
    // being below 0.3 s and on no load failure waiting for that format. EXPECT is used because the
    // ASSERT macros need a function that returns void.
    template <class T>
    std::shared_ptr<T> Loaded(const std::string& id, Recorder& rec) {
        auto ad = T::Create(id);
        ad->SetListener(rec.Listener());
        ad->Load(AdRequest());
        Run(0.3);
        EXPECT_TRUE(ad->IsLoaded());
        rec.calls.clear();
        return ad;
    }
    GameObject* Part(const char* name) const { return testing_support::OverlayPart(name); }
    std::string TextOf(const char* name) const {
        GameObject* o = Part(name);
        return o && o->GetComponent<Text>() ? o->GetComponent<Text>()->text : "<none>";
    }

    World world;
    LogCapture log;
};

TEST_F(AdNetworkTest, AnswersArriveAtTheStartOfTheNextFrameNeverInsideTheCall) {
    Recorder rec;
    // With no latency left to wait for, the queue is the one thing that can still delay the
    // answer. An answer given inside Load would show up in the empty check before the tick.
    Net().Settings().interstitial.loadLatency = 0;
    auto ad = InterstitialAd::Create("inter-1");
    ad->SetListener(rec.Listener());
    ad->Load(AdRequest());
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_FALSE(ad->IsLoaded());
    world.Tick(0.016f);
    EXPECT_EQ(rec.calls, Calls{"loaded"});

    ad->Show();
    ASSERT_NE(Net().FullScreenOverlay(), nullptr);  // the picture is up at once...
    EXPECT_EQ(rec.calls, Calls{"loaded"});          // ...the answer waits for the frame
    world.Tick(0.016f);
    EXPECT_EQ(rec.calls, (Calls{"loaded", "opening"}));
}

TEST_F(AdNetworkTest, AnswersPostedFromAnotherThreadRunOnTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) Net().Post([&] { ranOn.push_back(std::this_thread::get_id()); });
    });
    // Joining before ranOn is read means the worker has finished posting, so all three callbacks
    // are in the queue. The vector needs no lock, because the callbacks that write to it run
    // during the Tick on this thread.
    worker.join();
    EXPECT_TRUE(ranOn.empty());
    EXPECT_EQ(Net().QueuedCallbacks(), 3u);
    world.Tick(0.016f);
    EXPECT_EQ(ranOn, (std::vector<std::thread::id>(3, mainThread)));
}

TEST_F(AdNetworkTest, AnswersQueuedByAHandlerWaitForTheFrameAfter) {
    std::vector<int> order;
    Net().Post([&] {
        order.push_back(1);
        // Posted while the queue is being run. If it were picked up in the same pass, order would
        // already be {1, 2} after the first tick, and a handler that queues itself again could
        // keep one frame from ending.
        Net().Post([&] { order.push_back(2); });
    });
    world.Tick(0.016f);
    EXPECT_EQ(order, std::vector<int>{1});
    world.Tick(0.016f);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(AdNetworkTest, LoadingRunsOnRealTimeWhileTheGameIsPaused) {
    Recorder rec;
    Net().Settings().rewarded.loadLatency = 2.0;
    // Stops game time but not the load. After 1.9 s the 2.0 s latency has not passed; another 0.2
    // s makes 2.1 s and the answer is in, while gameTime is still 0.
    world.GetTime().SetTimeScale(0);
    auto ad = RewardedAd::Create("rv-1");
    ad->SetListener(rec.Listener());
    ad->Load(AdRequest());
    Run(1.9);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_TRUE(ad->IsLoading());
    Run(0.2);
    EXPECT_EQ(rec.calls, Calls{"loaded"});
    EXPECT_EQ(world.GetTime().gameTime, 0.0);
    world.GetTime().SetTimeScale(1);
}

TEST_F(AdNetworkTest, EveryLoadIsFilledOrFailsAsTheSettingsSay) {
    struct Case {
        const char* what;
        double fillRate;
        // The values are the format, how many times to fail, the error and the ad unit, followed
        // by an optional flag that aims the failure at shows in place of loads. An empty ad unit
        // matches every unit of that format.
        std::optional<ForcedFailure> failure;
        std::string adUnitId;
        std::string expected;  // "loaded" or the error code
    };
    const std::vector<Case> cases = {
        {"full fill", 1.0, std::nullopt, "inter-1", "loaded"},
        {"no fill at all", 0.0, std::nullopt, "inter-1", "3"},
        {"failure forced on this unit", 1.0, ForcedFailure{AdFormat::Interstitial, 1, AdError::Network(), "inter-1"},
         "inter-1", "2"},
        {"failure forced on another unit", 1.0,
         ForcedFailure{AdFormat::Interstitial, 1, AdError::Network(), "inter-2"}, "inter-1", "loaded"},
        {"failure forced on every unit of the format", 1.0, ForcedFailure{AdFormat::Interstitial, 1, AdError::NoFill(), ""},
         "inter-1", "3"},
        {"failure forced on another format", 1.0, ForcedFailure{AdFormat::Rewarded, 1, AdError::Network(), ""},
         "inter-1", "loaded"},
        {"a show failure does not touch loads", 1.0,
         ForcedFailure{AdFormat::Interstitial, 1, AdError::Network(), "", true}, "inter-1", "loaded"},
        {"no ad unit id", 1.0, std::nullopt, "", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forced failures that a case does not use up, such as the one aimed at "inter-2", would
        // otherwise remain in the settings and spoil the cases after it.
        ResetNetwork();
        Net().Settings().interstitial.fillRate = c.fillRate;
        if (c.failure) Net().Settings().failures.push_back(*c.failure);
        Recorder rec;
        auto ad = InterstitialAd::Create(c.adUnitId);
        ad->SetListener(rec.Listener());
        ad->Load(AdRequest());
        Run(0.3);
        // Guards the calls[0] below and also proves that one load gives a single answer. A failed
        // ASSERT leaves the whole test, so the remaining cases are then not run.
        ASSERT_EQ(rec.calls.size(), 1u);
        if (c.expected == "loaded") {
            EXPECT_EQ(rec.calls[0], "loaded");
            EXPECT_TRUE(ad->IsLoaded());
        } else {
            EXPECT_EQ(rec.calls[0], "failedToLoad");
            EXPECT_EQ(std::to_string(static_cast<int>(rec.errors.at(0).code)), c.expected);
            EXPECT_FALSE(ad->IsLoaded());
        }
    }
}

TEST_F(AdNetworkTest, ForcedFailuresAreUsedUpOneLoadAtATimeUnlessForever) {
    Net().FailNextLoads(AdFormat::Rewarded, 2);
    // A count of -1 does not run down: all four banner loads below fail, while the rewarded count
    // of 2 is spent after two loads and the third one fills.
    Net().FailNextLoads(AdFormat::Banner, -1);
    Recorder rewarded, banner;
    auto video = RewardedAd::Create("rv-1");
    video->SetListener(rewarded.Listener());
    auto strip = BannerView::Create("banner-1", AdSize::FullWidth(), BannerPosition::Top);
    strip->SetListener(banner.Listener());
    for (int i = 0; i < 4; ++i) {
        video->Load(AdRequest());
        strip->Load(AdRequest());
        // Longer than the 0.2 s latency, so each load is answered before the next round asks
        // again. That makes the four recorded calls line up with the four rounds.
        Run(0.3);
    }
    EXPECT_EQ(rewarded.calls, (Calls{"failedToLoad", "failedToLoad", "loaded", "loaded"}));
    EXPECT_EQ(banner.calls, Calls(4, "failedToLoad"));
    // No error was passed to FailNextLoads, so this also pins down its default, which is the
    // no-fill error.
    EXPECT_EQ(rewarded.errors.at(0).ToString(), "No ad to show (code 3)");
}

TEST_F(AdNetworkTest, InitialisationReportsTheAdaptersInOrderAfterItsLatency) {
    Net().Settings().adapters = {{"First", AdapterState::Ready, ""}, {"Second", AdapterState::NotReady, ""}};
    std::vector<std::vector<std::string>> reports;
    auto record = [&](const InitializationStatus& status) {
        std::vector<std::string> names;
        for (const auto& a : status.AdapterStatusMap()) names.push_back(a.name + "=" + std::to_string(int(a.state)));
        reports.push_back(names);
    };
    Net().Initialize(record);
    // 0.4 s is short of the 0.5 s initialisation latency, and the next 0.2 s brings the total to
    // 0.6 s. Until then neither the report nor IsInitialized may say that the network is ready.
    Run(0.4);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(Net().IsInitialized());
    Run(0.2);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (std::vector<std::string>{"First=1", "Second=0"}));
    Net().Initialize(record);  // once ready, a second call answers at the next frame
    EXPECT_EQ(reports.size(), 1u);
    world.Tick(0.016f);
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(Net().InitializeCalls(), 2);
}

TEST_F(AdNetworkTest, InterstitialCoversTheScreenAndOffersItsCloseButtonAfterTheCountdown) {
    Recorder rec;
    auto ad = Loaded<InterstitialAd>("inter-1", rec);
    // Stands in for the game's own canvas. The overlay has to sort above 100, or the game would be
    // drawn over the advert.
    world.CreateObject("GameCanvas")->AddComponent<Canvas>()->sortingOrder = 100;
    ad->Show();
    EXPECT_FALSE(ad->IsLoaded());  // used up by showing it

    GameObject* root = Net().FullScreenOverlay();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "AdOverlay");
    ASSERT_NE(root->GetComponent<Canvas>(), nullptr);
    EXPECT_GT(root->GetComponent<Canvas>()->sortingOrder, 100);
    GameObject* backdrop = Part("AdBackdrop");
    ASSERT_NE(backdrop, nullptr);
    auto* rect = backdrop->GetComponent<RectTransform>();
    EXPECT_EQ(rect->anchorMin, Vec2(0, 0));
    EXPECT_EQ(rect->anchorMax, Vec2(1, 1));
    EXPECT_TRUE(backdrop->GetComponent<Image>()->raycastTarget);
    EXPECT_LT(backdrop->GetComponent<Image>()->color.r, 0.2f);
    EXPECT_EQ(backdrop->GetComponent<Image>()->color.a, 1.0f) << "nothing of the game shows through";
    EXPECT_EQ(TextOf("AdTitle"), kCreative.title);
    EXPECT_EQ(TextOf("AdTagline"), kCreative.tagline);

    GameObject* close = Part("AdCloseButton");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(TextOf("AdCountdown"), "Close in 5");
    EXPECT_FALSE(Ui::Click(*close));
    // Asks the network directly, going past the button. The request has to be ignored while the
    // countdown runs, which the later countdown checks on the same overlay confirm.
    Net().CloseFullScreen(*root);  // no way round the countdown either
    // The odd 0.05 s keeps the reading away from a whole second. With 5 - 2.05 = 2.95 s left the
    // text says 3, so the seconds are rounded up; the next 3 s bring the total to 5.05 s, just
    // past the end.
    Run(2.05);
    EXPECT_EQ(TextOf("AdCountdown"), "Close in 3");
    EXPECT_FALSE(Ui::IsClickable(*close));
    Run(3.0);
    EXPECT_EQ(TextOf("AdCountdown"), "");
    EXPECT_EQ(rec.calls, Calls{"opening"});

    EXPECT_TRUE(Ui::Click(*close));
    // The overlay is out of reach as soon as the button is pressed, but the "closed" answer is
    // queued like any other and arrives with the next tick.
    EXPECT_EQ(Net().FullScreenOverlay(), nullptr);
    EXPECT_EQ(rec.calls, Calls{"opening"});
    world.Tick(0.016f);
    EXPECT_EQ(rec.calls, (Calls{"opening", "closed"}));
    EXPECT_EQ(world.Find("AdOverlay"), nullptr);
}

TEST_F(AdNetworkTest, RewardIsEarnedOnlyByWatchingToTheEnd) {
    struct Case {
        const char* what;
        double watch;  // seconds before the close button is pressed
        bool rewardAfterClose;
        Calls expected;
        const char* countdownAtClose;
    };
    const std::vector<Case> cases = {
        {"closed early", 10.0, false, {"closed"}, "Reward in 5"},
        {"watched to the end", 15.05, false, {"earnedReward", "closed"}, "Reward earned"},
        {"watched, adapter reports after the close", 15.05, true, {"closed", "earnedReward"}, "Reward earned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetNetwork();
        Net().Settings().rewardAfterClose = c.rewardAfterClose;
        Recorder rec;
        auto ad = Loaded<RewardedAd>("rv-1", rec);
        ad->Show();
        // A frame of zero length delivers the queued "opening" without using up any of the
        // countdown, which is why the text can still be expected to say 15.
        world.Tick(0.0f);
        rec.calls.clear();  // "opening"
        EXPECT_EQ(TextOf("AdCountdown"), "Reward in 15");
        ASSERT_NE(Part("AdCloseButton"), nullptr);
        EXPECT_TRUE(Ui::IsClickable(*Part("AdCloseButton")));  // a video may be left at any time
        Run(c.watch);
        EXPECT_EQ(TextOf("AdCountdown"), c.countdownAtClose);
        ASSERT_TRUE(Ui::Click(*Part("AdCloseButton")));
        // Two frames, so that a reward reported after the close also has time to arrive. The
        // expected lists check the order of the two calls as well as their presence.
        Run(0.2);
        EXPECT_EQ(rec.calls, c.expected);
        if (!rec.rewards.empty()) {
            EXPECT_EQ(rec.rewards[0].amount, 10);
            EXPECT_EQ(rec.rewards[0].type, "Coins");
        }
    }
}

TEST_F(AdNetworkTest, OverlaySurvivesASceneLoadAndStillCloses) {
    Recorder rec;
    auto ad = Loaded<RewardedAd>("rv-1", rec);
    world.CreateObject("SceneThing");
    ad->Show();
    ASSERT_TRUE(world.LoadSceneNow(testing_support::Fixture("scenes/AdsElsewhere.json")));
    // Proves that the scene load really cleared the old scene's objects. Without this, the overlay
    // still being there would show nothing.
    EXPECT_EQ(world.Find("SceneThing"), nullptr);
    ASSERT_NE(Net().FullScreenOverlay(), nullptr);
    ASSERT_NE(Part("AdCloseButton"), nullptr);
    Run(15.1);
    EXPECT_TRUE(Ui::Click(*Part("AdCloseButton")));
    world.Tick(0.016f);
    EXPECT_EQ(rec.calls, (Calls{"opening", "earnedReward", "closed"}));
}

TEST_F(AdNetworkTest, AnOverlayRemovedBySomethingElseEndsTheAd) {
    Recorder rec;
    auto ad = Loaded<InterstitialAd>("inter-1", rec);
    ad->Show();
    // Takes the overlay away without the close button and well inside the 5 s countdown. The
    // network has to notice this by itself, report "closed" and give up the full-screen place, or
    // later shows would be refused as already showing.
    world.Destroy(Net().FullScreenOverlay());
    Run(0.2);
    EXPECT_EQ(rec.calls, (Calls{"opening", "closed"}));
    EXPECT_EQ(Net().FullScreenAd(), nullptr);
}

TEST_F(AdNetworkTest, ShowFailsWhenNotLoadedForcedOrAnotherAdIsUp) {
    Recorder first, second;
    auto video = Loaded<RewardedAd>("rv-1", first);
    auto inter = Loaded<InterstitialAd>("inter-1", second);

    // Meant for one show only. The first video->Show() uses it up, so the second fails for a
    // different reason: the interstitial is on screen by then.
    Net().FailNextShows(AdFormat::Rewarded, 1, AdError::Network());
    video->Show();
    EXPECT_EQ(Net().FullScreenOverlay(), nullptr);
    EXPECT_TRUE(video->IsLoaded());  // a failed show does not use the ad up

    inter->Show();
    video->Show();  // the interstitial is on screen
    auto unloaded = RewardedAd::Create("rv-2");
    Recorder third;
    unloaded->SetListener(third.Listener());
    // This ad is not loaded and another one is up, so two errors would fit. NotReady is expected,
    // which fixes the order of the checks: loaded first, then whether the screen is free.
    unloaded->Show();
    world.Tick(0.016f);
    EXPECT_EQ(first.calls, (Calls{"failedToShow", "failedToShow"}));
    EXPECT_EQ(first.errors.at(0).code, AdErrorCode::NetworkError);
    EXPECT_EQ(first.errors.at(1).code, AdErrorCode::AlreadyShowing);
    EXPECT_EQ(second.calls, Calls{"opening"});
    EXPECT_EQ(third.calls, Calls{"failedToShow"});
    EXPECT_EQ(third.errors.at(0).code, AdErrorCode::NotReady);
    EXPECT_EQ(Net().FullScreenAd(), inter.get());
}

TEST_F(AdNetworkTest, AnAdLetGoOfStillReportsItsCloseAndRewardButADestroyedOneNothing) {
    Recorder kept, dropped;
    auto video = Loaded<RewardedAd>("rv-1", dropped);
    video->Show();
    // Drops the test's only handle while the ad is on screen. The close and the reward must still
    // reach the listener, so showing an ad cannot depend on the caller holding on to it. The
    // recorder itself is still alive here.
    video.reset();
    Run(15.1);
    ASSERT_TRUE(Ui::Click(*Part("AdCloseButton")));
    world.Tick(0.016f);
    EXPECT_EQ(dropped.calls, (Calls{"opening", "earnedReward", "closed"}));

    auto inter = Loaded<InterstitialAd>("inter-1", kept);
    // Starts a second load so that an answer is pending when Destroy is called. The 0.5 s below
    // would be ample for the 0.2 s load, so an empty list means that the answer was dropped and
    // not merely late.
    inter->Load(AdRequest());
    inter->Destroy();
    Run(0.5);
    EXPECT_TRUE(kept.calls.empty());
    EXPECT_FALSE(inter->IsLoaded());
}

TEST_F(AdNetworkTest, BannerIsAStripAtTheTopOrBottomThatHidesShowsAndGoes) {
    for (BannerPosition position : {BannerPosition::Top, BannerPosition::Bottom}) {
        SCOPED_TRACE(position == BannerPosition::Top ? "top" : "bottom");
        ResetNetwork();
        Recorder rec;
        auto banner = BannerView::Create("banner-1", AdSize::FullWidth(), position);
        banner->SetListener(rec.Listener());
        banner->Load(AdRequest());
        EXPECT_EQ(world.Find("AdBanner"), nullptr);  // nothing to show before it has loaded
        Run(0.3);
        EXPECT_EQ(rec.calls, Calls{"loaded"});
        GameObject* strip = world.Find("AdBanner");
        ASSERT_NE(strip, nullptr);
        auto* rect = strip->GetComponent<RectTransform>();
        // Both anchors sit on the same edge, y = 1 for the top and y = 0 for the bottom, while x
        // runs from 0 to 1. The strip therefore spans the width and takes its height from
        // sizeDelta.
        const float edge = position == BannerPosition::Top ? 1.0f : 0.0f;
        EXPECT_EQ(rect->anchorMin, Vec2(0, edge));
        EXPECT_EQ(rect->anchorMax, Vec2(1, edge));
        EXPECT_EQ(rect->sizeDelta.y, 90);
        ASSERT_NE(strip->GetComponentInParent<Canvas>(), nullptr);
        EXPECT_GT(strip->GetComponentInParent<Canvas>()->sortingOrder, 1000);
        EXPECT_NE(strip->GetComponent<Image>(), nullptr);
        GameObject* text = world.Find("AdBannerText");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetComponent<Text>()->text, kCreative.bannerText);

        banner->Hide();
        EXPECT_FALSE(strip->ActiveInHierarchy());
        banner->Show();
        EXPECT_TRUE(strip->ActiveInHierarchy());
        // The strip stays through a scene change, like the phone's banner over the app.
        ASSERT_TRUE(world.LoadSceneNow(testing_support::Fixture("scenes/AdsElsewhere.json")));
        // Compares pointers, so the same object has to survive the scene load; a strip torn down
        // and built again would fail here.
        EXPECT_EQ(world.Find("AdBanner"), strip);
        banner->Destroy();
        world.Tick(0.016f);
        EXPECT_EQ(world.Find("AdBanner"), nullptr);
    }
}

TEST_F(AdNetworkTest, TappingABannerOpensItsPageAndClosingThatReportsClosed) {
    Recorder rec;
    auto banner = BannerView::Create("banner-1", AdSize::FullWidth(), BannerPosition::Bottom);
    banner->SetListener(rec.Listener());
    banner->Load(AdRequest());
    Run(0.3);
    ASSERT_TRUE(Ui::Click(*world.Find("AdBanner")));
    ASSERT_NE(Net().FullScreenOverlay(), nullptr);
    EXPECT_EQ(TextOf("AdTitle"), kCreative.title);
    // The page can be closed straight away, unlike an interstitial with its countdown. Its
    // "opening" and "closed" come to the banner's own listener, in one tick and in that order.
    ASSERT_TRUE(Ui::Click(*Part("AdCloseButton")));
    world.Tick(0.016f);
    EXPECT_EQ(rec.calls, (Calls{"loaded", "opening", "closed"}));
}

TEST_F(AdNetworkTest, EachRequestIsLoggedWithItsExtrasAndTheConsentThenInForce) {
    auto a = InterstitialAd::Create("inter-1");
    a->Load(AdRequest::Builder().AddExtra("npa", "1").Build());
    // Set after the first load and before the second. The first record must stay without a value,
    // so consent is copied when the request is made and not looked up later. No value means that
    // nothing was chosen, which differs from a refusal. The check also needs both choices to be
    // unset when the test begins.
    BeaconMediation::SetGdprConsent(true);
    HearthMediation::SetDataUse(HearthDataUse::NonBehavioral);
    auto b = RewardedAd::Create("rv-1");
    b->Load(AdRequest());
    ASSERT_EQ(Net().Requests().size(), 2u);
    const RequestRecord& first = Net().Requests()[0];
    EXPECT_EQ(first.adUnitId, "inter-1");
    EXPECT_EQ(first.extras, (std::map<std::string, std::string>{{"npa", "1"}}));
    EXPECT_FALSE(first.beaconGdprConsent.has_value());
    EXPECT_FALSE(first.hearthDataUse.has_value());
    const RequestRecord& second = Net().Requests()[1];
    EXPECT_TRUE(second.extras.empty());
    EXPECT_EQ(second.beaconGdprConsent, true);
    EXPECT_EQ(second.hearthDataUse, HearthDataUse::NonBehavioral);
    EXPECT_EQ(Net().RequestCount("rv-1"), 1);
}

// A long session asks for thousands of ads: the record keeps the latest, the counts all.
TEST_F(AdNetworkTest, RequestRecordKeepsTheLatestAndCountsEveryOne) {
    auto a = InterstitialAd::Create("inter-1");
    const int total = static_cast<int>(AdNetwork::kRequestsKept) + 50;
    // No frame passes between these calls, so each Load is recorded and counted even while an
    // earlier one is unanswered.
    for (int i = 0; i < total; ++i) a->Load(AdRequest::Builder().AddExtra("n", std::to_string(i)).Build());
    ASSERT_EQ(Net().Requests().size(), AdNetwork::kRequestsKept);
    // With 50 requests more than the record can hold, numbers 0 to 49 have been pushed out and 50
    // is the oldest one left.
    EXPECT_EQ(Net().Requests().front().extras.at("n"), "50");
    EXPECT_EQ(Net().Requests().back().extras.at("n"), std::to_string(total - 1));
    EXPECT_EQ(Net().RequestCount("inter-1"), total);
    EXPECT_EQ(Net().RequestCount("rv-1"), 0);
}

TEST_F(AdNetworkTest, SettingsAreReadMemberByMemberAndBadOnesKeepTheirDefaults) {
    const auto s = ReadAdSettings(nlohmann::json::parse(R"({
        "initLatency": 2,
        "adapters": [{"name": "Only", "state": 0}, {"name": 5}],
        "rewarded": {"loadLatency": 3.5, "fillRate": 1.5, "countdown": 20},
        "reward": {"amount": 25, "type": "Lives"},
        "rewardAfterClose": "yes",
        "failures": [{"format": "interstitial", "count": 2, "code": 2, "adUnitId": "inter-1"}, {"format": "popup"}]
    })"),
                                  "ads.json");
    EXPECT_EQ(s.initLatency, 2);
    // The entry whose name is a number is dropped whole, without taking the valid one before it
    // along. The bad entry in "failures" is treated the same way.
    ASSERT_EQ(s.adapters.size(), 1u);
    EXPECT_EQ(s.adapters[0].name, "Only");
    EXPECT_EQ(s.adapters[0].state, AdapterState::NotReady);
    EXPECT_EQ(s.rewarded.loadLatency, 3.5);
    EXPECT_EQ(s.rewarded.fillRate, 1.0);  // out of range: default kept
    EXPECT_EQ(s.rewarded.countdown, 20);
    EXPECT_EQ(s.interstitial.loadLatency, AdNetworkSettings{}.interstitial.loadLatency);
    EXPECT_EQ(s.reward.amount, 25);
    EXPECT_EQ(s.reward.type, "Lives");
    // The text "yes" is not accepted as a flag, so the default of false stays and an error is
    // logged.
    EXPECT_FALSE(s.rewardAfterClose);
    ASSERT_EQ(s.failures.size(), 1u);
    EXPECT_EQ(s.failures[0].format, AdFormat::Interstitial);
    EXPECT_EQ(s.failures[0].count, 2);
    EXPECT_EQ(s.failures[0].error.code, AdErrorCode::NetworkError);
    EXPECT_EQ(s.failures[0].adUnitId, "inter-1");
    // The bad adapter (its name, its missing state), fill rate, flag and failure.
    EXPECT_EQ(log.Lines().size(), 5u);
    for (const LogLine& line : log.Lines()) EXPECT_EQ(line.level, LogLevel::Error);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ads.json: field 'rewarded.fillRate': expected a number from 0 to 1"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ads.json: field 'failures[1].format': expected one of"));

    // Clears the five errors from above, so that the empty log below speaks for the shipped
    // settings file alone: it has to be read without a single complaint.
    log.Clear();
    const auto shipped = ReadAdSettingsFile(Assets::Path("settings/ads.json"));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(shipped.adapters.empty());
    // A file that cannot be read is a warning, not an error, and the caller still gets usable
    // settings with the defaults in them.
    const auto missing = ReadAdSettingsFile("/nonexistent/ads.json");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Advertising settings not read"));
    EXPECT_EQ(missing.rewarded.countdown, AdNetworkSettings{}.rewarded.countdown);
}

}  // namespace

namespace {

// Works without the fixture, so it silences the console and resets the shared network itself, both
// before and after.
TEST(AdsInstall, InstallReadsTheSettingsAndTheSystemDrivesTheNetwork) {
    Log::SetConsole(false);
    testing_support::TempDir dir;
    {
        std::FILE* f = std::fopen(dir.File("ads.json").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(R"({"initLatency": 0, "interstitial": {"loadLatency": 3, "fillRate": 1}})", f);
        std::fclose(f);
    }
    AdNetwork::Get().Reset();
    World world;
    ASSERT_NE(InstallAds(world, dir.File("ads.json")), nullptr);
    EXPECT_EQ(AdNetwork::Get().Settings().interstitial.loadLatency, 3);
    auto ad = InterstitialAd::Create("inter-1");
    ad->Load(AdRequest());
    // 29 frames of 0.1 s make 2.9 s, short of the 3 s read from the file. Two more make 3.1 s; the
    // spare frame absorbs rounding in the summed steps.
    for (int i = 0; i < 29; ++i) world.Tick(0.1f);
    EXPECT_FALSE(ad->IsLoaded());
    for (int i = 0; i < 2; ++i) world.Tick(0.1f);
    EXPECT_TRUE(ad->IsLoaded());
    AdNetwork::Get().Reset();
    Log::SetConsole(true);
}

}  // namespace

namespace {

// Counts the frames in which components run.
class FrameCounter : public Component {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

// As on the phone, the game stands behind a full-screen advert: no component runs and game
// time stands still, while the advert counts down and closes; then the game goes on.
TEST_F(AdNetworkTest, AFullScreenAdvertHoldsTheWorldThatInstalledItUntilItCloses) {
    // A second world beside the fixture's, which is not ticked in this test. The network therefore
    // moves on with this one alone, and its AdsSystem is told which world to hold.
    World game;
    game.AddSystem(std::make_unique<AdsSystem>(&game));
    auto* sound = game.AddSystem(std::make_unique<AudioSystem>(std::make_unique<RecordingAudioOutput>()));
    auto* counter = game.CreateObject("Game")->AddComponent<FrameCounter>();
    auto tick = [&](double seconds) {
        // Rounding matters here: 0.3 / 0.1 comes out just under 3 in floating point, and a plain
        // cast would run two frames in place of three.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.1)); ++i) game.Tick(0.1f);
    };
    Recorder rec;
    auto ad = InterstitialAd::Create("inter-1");
    ad->SetListener(rec.Listener());
    ad->Load(AdRequest());
    tick(0.3);
    ASSERT_TRUE(ad->IsLoaded());
    ad->Show();
    tick(0.2);  // the frame that delivers the opening still runs the game
    ASSERT_TRUE(game.Held());
    // Both values are taken once the hold is in force, so they can be compared for equality after
    // the next 6 s. Taken before it, they would include the frames in which the game was still
    // running.
    const int updates = counter->updates;
    const double gameTime = game.GetTime().gameTime;
    tick(6);  // past the five-second countdown
    EXPECT_EQ(counter->updates, updates);
    EXPECT_EQ(game.GetTime().gameTime, gameTime);
    EXPECT_TRUE(sound->Suspended());
    GameObject* close = Part(kCloseButtonName);
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(Ui::Click(*close));
    // The click only queues the close. These frames deliver it, and the world and its sound are
    // released with it.
    tick(0.2);
    EXPECT_FALSE(game.Held());
    EXPECT_FALSE(sound->Suspended());
    tick(0.5);
    EXPECT_GT(counter->updates, updates);
    EXPECT_GT(game.GetTime().gameTime, gameTime);
    EXPECT_EQ(rec.calls.back(), "closed");
}

}  // namespace
