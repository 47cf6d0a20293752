// The gameplay scene with the platform services around it: an advertising network that
// fills no request, and the reminders across two starts on one data folder.
#include "engine/platform/Files.h"
#include "support/TempDir.h"

#include "RunSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using namespace e2e;

namespace {

TEST(ServicesRun, EveryAdvertFailingLeavesTheGameRunningAndRetriesSixTimes) {
    testing_support::TempDir dir;
    const std::string dump = dir.File("dump.json");
    ASSERT_EQ(RunExecutable("--headless --scene GamePlay --seconds 100 --data-dir " + dir.Path() + " --ads-settings " +
                            testing_support::Fixture("settings/AdsAllFail.json") + " --dump-scene " + dump),
              0);
    auto log = Files::ReadAll(dir.File("wronghouse.log"));
    ASSERT_TRUE(log);
    // Two interstitial units and one rewarded unit, each: the first request and six retries.
    EXPECT_EQ(Occurrences(*log, "HandleFailedToReceiveAd event received with message: Network error (code 2)"), 14u);
    EXPECT_EQ(Occurrences(*log, "HandleRewardedAdFailedToLoad event received with message: Network error (code 2)"), 7u);
    EXPECT_EQ(log->find("[error]"), std::string::npos) << *log;
    // The level clock ran on through it all.
    Json scene = ReadJson(dump);
    EXPECT_EQ(scene["time"]["timeScale"], 1.0);
    EXPECT_EQ(FieldsOf(*FindObject(scene["objects"], "TimerText"), "Text")["text"], "03:20");
}

// The network shows the words the game hands it: our own advert, on the advert that
// follows resuming from the pause menu (it is still on screen at 6 s).
TEST(ServicesRun, TheAdvertOnScreenIsTheGamesOwn) {
    testing_support::TempDir dir;
    const std::string dump = dir.File("dump.json");
    ASSERT_EQ(RunExecutable("--headless --scene GamePlay --seconds 6 --data-dir " + dir.Path() + " --input " +
                            testing_support::Fixture("input/PauseResumeRetry.txt") + " --dump-scene " + dump),
              0);
    Json scene = ReadJson(dump);
    const Json* title = FindObject(scene["objects"], "AdTitle");
    const Json* tagline = FindObject(scene["objects"], "AdTagline");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(tagline, nullptr);
    EXPECT_EQ(FieldsOf(*title, "Text")["text"], "Wrong House");
    EXPECT_EQ(FieldsOf(*tagline, "Text")["text"], "You have entered in a wrong house. Escape to survive.");
}

TEST(ServicesRun, RemindersAreScheduledOncePerDataFolderAndSurviveARestart) {
    testing_support::TempDir dir;
    const std::string args = "--headless --scene GamePlay --seconds 2 --data-dir " + dir.Path();
    ASSERT_EQ(RunExecutable(args), 0);
    const Json first = ReadJson(dir.File("notifications.json"));
    ASSERT_EQ(first["pending"].size(), 6u);
    EXPECT_EQ(first["pending"][0]["title"], "Thanks for Downloading");
    EXPECT_EQ(ReadJson(dir.File("SavedGame.json"))["Notified"], true);

    ASSERT_EQ(RunExecutable(args), 0);
    EXPECT_EQ(ReadJson(dir.File("notifications.json")), first);
}

}  // namespace
