// The ad manager on fixture scenes: one manager per run across scene loads, the
// initialisation report and consent, the units built from the identifiers, and the
// static show and hide operations with their log lines; the demo buttons.
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/services/ads/AdNetwork.h"
#include "engine/services/ads/AdScreens.h"
#include "engine/services/ads/AdsSystem.h"
#include "engine/ui/Ui.h"
#include "game/GameTypes.h"
#include "game/ads/AdManager.h"
#include "game/ads/DemoCalling.h"
#include "support/FullScreenAd.h"
#include "support/TempDir.h"
#include "support/WorldSteps.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using namespace engine::ads;
using namespace Korvane;
using testing_support::Fixture;

using testing_support::ClickClose;

namespace {

// Each test gets its own world and log capture, but the manager's static state, the network and
// the preferences are shared by the process, so SetUp puts them back to a known start. The log
// capture is what lets the tests count the manager's messages.
class AdManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        game::RegisterGameTypes();
        world.AddSystem(std::make_unique<AdsSystem>());
        AdNetworkSettings s;
        s.initLatency = 0.5;
        // Odd has a state that is neither Ready nor NotReady; the initialisation test expects no
        // log line for it.
        s.adapters = {{"HouseAds", AdapterState::Ready, ""},
                      {"BeaconMediation", AdapterState::NotReady, ""},
                      {"Odd", static_cast<AdapterState>(2), ""},
                      {"HearthMediation", AdapterState::Ready, ""}};
        // The first value is the load delay in seconds. With the 15 of the rewarded format, the
        // tests run 15.1 seconds before they close a video that should pay its reward.
        s.banner = {0.5, 1, 0};
        s.interstitial = {0.5, 1, 5};
        s.rewarded = {0.5, 1, 15};
        AdNetwork::Get().Reset(s);
        AdManager::ResetShared();
        PlayerPrefs::DeleteAll();
    }
    // Fixture members are destroyed after TearDown, so the world still exists while the static
    // units are dropped here.
    void TearDown() override {
        AdManager::ResetShared();
        AdNetwork::Get().Reset();
        Log::SetConsole(true);
    }
    void Run(double seconds, float dt = 0.1f) { testing_support::RunFor(world, seconds, dt); }
    // Loads a scene and runs it until the units that load by themselves have had their first
    // answer: 0.5 s for initialisation plus 0.5 s for the load is 1.0 s, and the other 0.2 s
    // leaves two frames of 0.1 s to spare. Failures set with FailNextLoads for these first loads
    // must therefore be set before Boot.
    void Boot(const char* scene = "scenes/AdsBoot.json") {
        ASSERT_TRUE(world.LoadSceneNow(Fixture(scene)));
        Run(1.2);  // start, initialisation, first loads
    }
    int Lines(const std::string& text) const { return log.Count(LogLevel::Info, text); }
    // The auto parameter lets one helper read the banner, interstitial and rewarded arrays, whose
    // element types differ.
    static std::vector<std::string> IdsOf(const auto& units) {
        std::vector<std::string> ids;
        for (const auto& u : units) ids.push_back(u->advertisementID);
        return ids;
    }

    World world;
    LogCapture log;
};

using Ids = std::vector<std::string>;

// A single 0.1 s tick is shorter than the 0.5 s initialisation delay, so the network has been
// asked but has not answered, and no unit exists yet.
TEST_F(AdManagerTest, BeforeTheNetworkAnswersEveryShowOnlyLogs) {
    ASSERT_TRUE(world.LoadSceneNow(Fixture("scenes/AdsBoot.json")));
    world.Tick(0.1f);  // the manager starts and asks the network to initialise
    EXPECT_EQ(AdNetwork::Get().InitializeCalls(), 1);
    int runs = 0;
    AdManager::ShowBanner(BannerAdPosition::TOP);
    AdManager::HideBanner();
    AdManager::ShowInterstitial();
    AdManager::ShowRewardBasedVideo([&] { ++runs; });
    EXPECT_EQ(Lines("Not A single Banner Ad Loaded Yet!"), 1);
    EXPECT_EQ(Lines("Not A single Interstitial Ad Loaded Yet!"), 1);
    EXPECT_EQ(Lines("Not A single rewarded video Ad Loaded Yet!"), 1);
    EXPECT_FALSE(AdManager::isInterstitialAvailable());
    EXPECT_FALSE(AdManager::isRewardedVideoAvailable());
    EXPECT_TRUE(AdManager::arrayOfBanners.empty());
    EXPECT_TRUE(AdNetwork::Get().Requests().empty());
    EXPECT_EQ(world.Find(kBannerName), nullptr);
    // Initialisation and the first loads finish within these five seconds. The action given to the
    // early call must not have been kept for a video that loads later.
    Run(5);
    EXPECT_EQ(runs, 0);
}

TEST_F(AdManagerTest, InitialisationLogsTheAdaptersBuildsTheUnitsThenGivesConsent) {
    Boot();
    std::vector<std::string> lines;
    // Both kinds of line go into one list in log order, so the comparison also proves that the
    // adapters are reported before the closing "Admob Initialized".
    for (const LogLine& l : log.Lines())
        if (l.text.rfind("Adapter: ", 0) == 0 || l.text == "Admob Initialized") lines.push_back(l.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"Adapter: HouseAds is initialized.", "Adapter: BeaconMediation not ready.",
                                               "Adapter: HearthMediation is initialized.", "Admob Initialized"}));
    EXPECT_EQ(AdManager::appID, "wronghouse-app");
    EXPECT_EQ(IdsOf(AdManager::arrayOfBanners), (Ids{"banner-1", "banner-2"}));
    EXPECT_EQ(IdsOf(AdManager::arrayOfInititials), (Ids{"inter-1", "inter-2", "inter-3"}));
    EXPECT_EQ(IdsOf(AdManager::arrayOfRewardedVideo), (Ids{"rv-1", "rv-2"}));

    // Banners wait to be shown; the other units load at once, before consent is given.
    const auto& requests = AdNetwork::Get().Requests();
    Ids requested;
    // A record keeps the consent as it stood when the request was made, so empty values here
    // together with the set values below prove the order: requests first, consent after.
    for (const RequestRecord& r : requests) {
        requested.push_back(r.adUnitId);
        EXPECT_FALSE(r.beaconGdprConsent.has_value()) << r.adUnitId;
        EXPECT_FALSE(r.hearthDataUse.has_value()) << r.adUnitId;
    }
    EXPECT_EQ(requested, (Ids{"inter-1", "inter-2", "inter-3", "rv-1", "rv-2"}));
    EXPECT_EQ(AdNetwork::Get().BeaconGdprConsent(), true);
    EXPECT_EQ(AdNetwork::Get().HearthConsent(), HearthDataUse::NonBehavioral);
    EXPECT_TRUE(AdManager::isInterstitialAvailable());
    EXPECT_TRUE(AdManager::isRewardedVideoAvailable());

    // The reference taken above follows the network's own list, so back() is now the request this
    // banner call has just added.
    AdManager::ShowBanner(BannerAdPosition::TOP);  // later requests carry the consent
    EXPECT_EQ(requests.back().beaconGdprConsent, true);
}

// The first pass loads a scene whose manager has other settings, the second the original scene
// again. The same pointer, one initialisation and an unchanged request count show that a manager
// arriving later neither replaces the first nor builds units of its own.
TEST_F(AdManagerTest, OneManagerForTheWholeRunAcrossSceneLoads) {
    Boot();
    AdManager* first = AdManager::instance.Get();
    ASSERT_NE(first, nullptr);
    const std::size_t requestsBefore = AdNetwork::Get().Requests().size();

    for (const char* scene : {"scenes/AdsBootAgain.json", "scenes/AdsBoot.json"}) {
        SCOPED_TRACE(scene);
        world.LoadScene(Fixture(scene));
        // Two seconds is more than the 1.0 s that a second initialisation and its loads would
        // take, so any such request would be counted below.
        Run(2);
        EXPECT_EQ(world.FindObjectsOfType<AdManager>().size(), 1u);
        EXPECT_EQ(AdManager::instance.Get(), first);
        EXPECT_EQ(AdNetwork::Get().InitializeCalls(), 1);
        EXPECT_EQ(AdManager::arrayOfBanners.size(), 2u);
        EXPECT_EQ(AdManager::arrayOfInititials.size(), 3u);
        EXPECT_EQ(AdManager::arrayOfRewardedVideo.size(), 2u);
        EXPECT_EQ(AdNetwork::Get().Requests().size(), requestsBefore);
    }
    EXPECT_NE(world.Find("AdButtons"), nullptr);  // the rest of the scene loaded as usual
    EXPECT_EQ(Lines("Admob Initialized"), 1);
}

// The settings are static and the newcomer overwrites them, while the units were built once from
// the first manager's identifiers. After this the identifier arrays and the units' own identifiers
// can differ, so one can't be derived from the other.
TEST_F(AdManagerTest, ASecondManagerStillHandsOnItsSettingsBeforeGoing) {
    Boot();
    world.LoadScene(Fixture("scenes/AdsBootAgain.json"));
    Run(0.2);
    EXPECT_EQ(AdManager::appID, "second-app");
    EXPECT_EQ(AdManager::arrayOfInterstitialID, Ids{"other-inter"});
    EXPECT_EQ(IdsOf(AdManager::arrayOfInititials), (Ids{"inter-1", "inter-2", "inter-3"}));  // the units stay
    EXPECT_NE(world.Find("MenuThing"), nullptr);
}

// rv-1 fails at about 1.0 s, inside Boot, and its ten-second wait is running when the scene
// changes. The retry falls at about 11.0 s and loads at 11.5 s, before the run ends at 11.7 s; a
// wait lost with the old scene would leave the request count at 1.
TEST_F(AdManagerTest, TheRetryWaitsLiveOnTheManagerThroughSceneLoads) {
    AdNetwork::Get().FailNextLoads(AdFormat::Rewarded, 1, AdError::NoFill(), "rv-1");
    Boot();
    EXPECT_FALSE(AdManager::arrayOfRewardedVideo[0]->IsLoaded());
    world.LoadScene(Fixture("scenes/AdsElsewhere.json"));
    Run(10.5);
    EXPECT_EQ(AdNetwork::Get().RequestCount("rv-1"), 2);
    EXPECT_TRUE(AdManager::arrayOfRewardedVideo[0]->IsLoaded());
}

TEST_F(AdManagerTest, ShowBannerHidesTheShownOneAndShowsTheFirstUnitWithANewRequest) {
    Boot();
    auto& first = *AdManager::arrayOfBanners[0];
    AdManager::ShowBanner(BannerAdPosition::TOP);
    Run(0.6);
    // Kept aside because the next Show puts another view into first.bannerView, and the old one
    // must still be asked whether it was destroyed.
    auto shownView = first.bannerView;
    AdManager::ShowBanner(BannerAdPosition::TOP);
    EXPECT_TRUE(shownView->IsDestroyed());
    // The position is the same both times, yet a second request goes out: a shown banner is
    // replaced, not reused.
    EXPECT_EQ(AdNetwork::Get().RequestCount("banner-1"), 2);
    EXPECT_EQ(AdNetwork::Get().RequestCount("banner-2"), 0);  // only the first identifier is shown
    Run(0.6);
    GameObject* strip = world.Find(kBannerName);
    ASSERT_NE(strip, nullptr);

    AdManager::HideBanner();
    EXPECT_FALSE(first.IsShowing());
    // Hiding deactivates the strip object without removing it, so the pointer found above can
    // still be read.
    EXPECT_FALSE(strip->ActiveInHierarchy());
    AdManager::HideBanner();
    EXPECT_FALSE(first.IsShowing());

    AdManager::ShowBanner(BannerAdPosition::BOTTOM);
    EXPECT_EQ(first.bannerView->Position(), BannerPosition::Bottom);
    EXPECT_TRUE(first.IsShowing());
    Run(0.6);
    ASSERT_NE(world.Find(kBannerName), nullptr);
    EXPECT_EQ(Lines("Not A single Banner Ad Loaded Yet!"), 0);
}

TEST_F(AdManagerTest, ShowInterstitialShowsTheFirstLoadedUnit) {
    // A count of -1 makes the loads go on failing, and the identifier limits this to one unit.
    // With inter-1 and inter-2 failing, the search has to pass over two units to reach inter-3.
    AdNetwork::Get().FailNextLoads(AdFormat::Interstitial, -1, AdError::NoFill(), "inter-1");
    AdNetwork::Get().FailNextLoads(AdFormat::Interstitial, -1, AdError::NoFill(), "inter-2");
    Boot();
    AdManager::ShowInterstitial();
    ASSERT_NE(AdNetwork::Get().FullScreenAd(), nullptr);
    EXPECT_EQ(AdNetwork::Get().FullScreenAd()->AdUnitId(), "inter-3");
    EXPECT_FALSE(AdManager::isInterstitialAvailable());
    AdManager::ShowInterstitial();  // the only loaded one is on screen: nothing is waited for
    EXPECT_EQ(Lines("Not A single Interstitial Ad Loaded Yet!"), 1);
}

TEST_F(AdManagerTest, ShowRewardBasedVideoRunsTheActionOnlyForAnEarnedReward) {
    // With no identifier given, the failure applies to both rewarded units.
    AdNetwork::Get().FailNextLoads(AdFormat::Rewarded, -1);
    Boot();
    int runs = 0;
    AdManager::ShowRewardBasedVideo([&] { ++runs; });
    EXPECT_EQ(Lines("Not A single rewarded video Ad Loaded Yet!"), 1);
    EXPECT_EQ(AdNetwork::Get().FullScreenOverlay(), nullptr);

    AdNetwork::Get().Settings().failures.clear();
    // The first loads failed at about 1.0 s, so the retries go out near 11.0 s and load near 11.5
    // s. This run ends at 12.2 s.
    Run(11);  // the retries load
    ASSERT_TRUE(AdManager::isRewardedVideoAvailable());
    AdManager::ShowRewardBasedVideo([&] { ++runs; });
    ASSERT_NE(AdNetwork::Get().FullScreenAd(), nullptr);
    EXPECT_EQ(AdNetwork::Get().FullScreenAd()->AdUnitId(), "rv-1");
    Run(15.1);
    ASSERT_TRUE(ClickClose());
    Run(1);
    // Two calls passed the same action. A count of 1 shows that the first call, made with nothing
    // loaded, did not leave its action behind.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Lines("Not A single rewarded video Ad Loaded Yet!"), 1);
}

// The methods are called by name through the type information, so this also checks that
// DemoCalling has them registered under these names.
TEST_F(AdManagerTest, DemoButtonsCallTheManagerAndTheRewardLogsCompletion) {
    Boot();
    GameObject* buttons = world.Find("AdButtons");
    ASSERT_NE(buttons, nullptr);
    Component* demo = buttons->GetComponent("DemoCalling");
    ASSERT_NE(demo, nullptr);
    const TypeInfo* type = demo->Type();
    EXPECT_TRUE(type->Call(*demo, "ShowBanner"));
    EXPECT_EQ(AdManager::arrayOfBanners[0]->bannerView->Position(), BannerPosition::Top);
    EXPECT_TRUE(type->Call(*demo, "HideBanner"));
    EXPECT_FALSE(AdManager::arrayOfBanners[0]->IsShowing());
    EXPECT_TRUE(type->Call(*demo, "ShowRewardBasedVideo"));
    Run(15.1);
    ASSERT_TRUE(ClickClose());
    // The close has to be handled before the interstitial is shown below, hence the two extra
    // frames.
    Run(0.2);
    EXPECT_EQ(Lines("Rewarded Complete."), 1);
    EXPECT_TRUE(type->Call(*demo, "ShowInterstitial"));
    EXPECT_EQ(AdNetwork::Get().FullScreenAd()->Format(), AdFormat::Interstitial);
}

// Initialisation still completes when there are no identifiers; the unit arrays just stay empty.
// The null action is accepted because there is no video to attach it to.
TEST_F(AdManagerTest, WithNoIdentifiersTheGameRunsAndEveryShowOnlyLogs) {
    Boot("scenes/AdsNone.json");
    EXPECT_EQ(Lines("Admob Initialized"), 1);
    AdManager::ShowBanner(BannerAdPosition::BOTTOM);
    AdManager::HideBanner();
    AdManager::ShowInterstitial();
    AdManager::ShowRewardBasedVideo(nullptr);
    EXPECT_EQ(Lines("Not A single Banner Ad Loaded Yet!"), 1);
    EXPECT_EQ(Lines("Not A single Interstitial Ad Loaded Yet!"), 1);
    EXPECT_EQ(Lines("Not A single rewarded video Ad Loaded Yet!"), 1);
    EXPECT_TRUE(AdNetwork::Get().Requests().empty());
    // The world must keep ticking after the shows that found no unit.
    Run(2);
}

}  // namespace
