// The in-game menu's buttons on the level-controller fixture scene: interstitial pacing by
// the process-wide pause counter, freezing and thawing the game, the next-level button and
// the run reset. No ad unit is loaded here, so every interstitial request is one log line.
#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "game/GameTypes.h"
#include "game/ads/AdManager.h"
#include "game/core/GameController.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/frontend/Counnter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace engine;

namespace {

// Interstitials compares whole lines with this text, so it has to match the logged message
// character for character.
constexpr const char* kNoInterstitial = "Not A single Interstitial Ad Loaded Yet!";

class GameMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        game::RegisterGameTypes();
        // The data path and the preferences file point into the temporary folder before the scene
        // loads, so whatever the scene's components read or write on starting already goes there.
        ASSERT_TRUE(Application::SetPersistentDataPath(dir.Path()));
        PlayerPrefs::Store().Open(dir.File("prefs.json"));
        Korvane::AdManager::ResetShared();
        // The counter is static and survives a change of world, so it is set both here and in
        // TearDown. The expected values in the pacing table count from 2.
        GameController::AdsCounter2 = 2;
        GameManager::Instance() = GameManager();
        SaveData::Instance = SaveData();
        ASSERT_TRUE(world.LoadSceneNow(testing_support::Fixture("scenes/LevelControl.json")));
        world.Tick(0.02f);
        controller = world.FindObjectOfType<GameController>();
        ASSERT_NE(controller, nullptr);
    }
    void TearDown() override {
        GameController::AdsCounter2 = 2;
        // Audio pausing is static state too; without this, a test that ends paused would hand a
        // paused listener to the next one.
        AudioListener::SetPaused(false);
        PlayerPrefs::Store().Open("");
        GameManager::Instance() = GameManager();
        SaveData::Instance = SaveData();
        Log::SetConsole(true);
    }
    static long Interstitials(const LogCapture& log) {
        const auto& lines = log.Lines();
        return std::count_if(lines.begin(), lines.end(), [](const auto& l) { return l.text == kNoInterstitial; });
    }

    // Members are destroyed in reverse order, so the world goes first and the folder is still
    // there while its components are torn down.
    testing_support::TempDir dir;
    World world;
    GameController* controller = nullptr;
};

TEST_F(GameMenuTest, InterstitialsArePacedByPausesWithoutAResume) {
    struct Case {
        const char* presses;  // P pause, R resume
        long interstitials;
        int counterAfter;
        bool pausedAfter;
    };
    // The rows fit one rule: a pause lowers the counter, and at 0 it shows an interstitial and
    // returns to 2, while a resume shows one and sets 2. For PPPP the counter runs 1, 2, 1, 2 with
    // two interstitials; for PRP it runs 1, 2, 1 with one.
    const Case cases[] = {
        {"P", 0, 1, true},
        {"PR", 1, 2, false},
        {"PRP", 1, 1, true},  // the resume shows one, the pause after it does not
        {"PP", 1, 2, true},   // two pauses in a row: the second one shows it
        {"PPPP", 2, 2, true},
        {"R", 1, 2, false},
        {"PRPR", 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.presses);
        GameController::AdsCounter2 = 2;
        // A new capture per row starts the count at zero; the counter is reset above for the same
        // reason.
        LogCapture log;
        for (const char* p = c.presses; *p; ++p) (*p == 'P') ? controller->PauseGame() : controller->ResumeGame();
        EXPECT_EQ(Interstitials(log), c.interstitials);
        EXPECT_EQ(GameController::AdsCounter2, c.counterAfter);
        EXPECT_EQ(world.GetTime().timeScale, c.pausedAfter ? 0.0f : 1.0f);
        EXPECT_EQ(AudioListener::Paused(), c.pausedAfter);
    }
}

TEST_F(GameMenuTest, PauseFreezesTheLevelClockWithoutTouchingItsOwnFlag) {
    controller->PauseGame();
    const double gameTime = world.GetTime().gameTime;
    // These 120 frames offer two seconds to the clock, and none of it may arrive while the time
    // scale is 0.
    for (int i = 0; i < 120; ++i) world.Tick(1.0f / 60);
    EXPECT_EQ(world.GetTime().gameTime, gameTime);
    // The menu's pause works through the time scale, so the level timer's own flag must stay as it
    // was; otherwise resuming would also have to restore it.
    EXPECT_FALSE(controller->TimerPaused);
    controller->ResumeGame();
    world.Tick(1.0f / 60);
    EXPECT_GT(world.GetTime().gameTime, gameTime);
}

TEST_F(GameMenuTest, NextLevelOpensTheNextSceneUnlessThisIsTheLastLevel) {
    struct Case {
        int level;
        int levelAfter;
        bool loads;
    };
    // Level 4 lies past the last playable one (3): no level 5 either.
    for (const Case& c : {Case{1, 2, true}, Case{2, 3, true}, Case{3, 3, false}, Case{4, 4, false}}) {
        SCOPED_TRACE(c.level);
        // The level is set before the scene loads, so the controller already starts with it. Each
        // row has its own world because a successful NextLevel replaces the scene.
        GameManager::Instance().CurrentLevel = c.level;
        World w;
        ASSERT_TRUE(w.LoadSceneNow(testing_support::Fixture("scenes/LevelControl.json")));
        w.Tick(0.02f);
        auto* gc = w.FindObjectOfType<GameController>();
        ASSERT_NE(gc, nullptr);
        LogCapture log;
        gc->NextLevel();
        // The scene change is awaited for one frame before the name is checked.
        w.Tick(0.02f);
        EXPECT_EQ(GameManager::Instance().CurrentLevel, c.levelAfter);
        EXPECT_EQ(w.SceneName(), c.loads ? "GamePlay" : "LevelControl");
        EXPECT_EQ(Interstitials(log), 0);
    }
}

TEST_F(GameMenuTest, ResetClearsTheRunButLeavesThePlayerInTheScene) {
    // The reset restarts the clock through this component; the next test covers a scene that lacks
    // it.
    world.CreateObject("Clock")->AddComponent<Counnter>();
    world.Tick(0.02f);
    SaveData& save = SaveData::Instance;
    save.Level = 4;
    // Every flag starts opposite to its value after the reset, so a flag that was skipped shows
    // up. Level is set to 4 because it has to survive.
    save.OldLockUnlock = save.CardLockUnlock = save.PasswordLockUnlock = save.FuelEnter = save.BatteryPlace = true;
    save.ModeSelected = false;
    // Writing the set flags to disk first matters: without it, the load below could find cleared
    // flags that the reset never saved.
    ASSERT_TRUE(SaveLoad::SaveProgress());
    PlayerPrefs::SetInt("playerdrink", 3);
    PlayerPrefs::SetString("lastsavedate1", "1");

    controller->ResetValueFunction();
    world.Tick(0.02f);

    EXPECT_FALSE(PlayerPrefs::HasKey("playerdrink"));
    EXPECT_NE(PlayerPrefs::GetString("lastsavedate1"), "1");  // the clock starts again from now
    // Memory is emptied before loading, so the checks below see the values that the reset wrote
    // and not those it left in memory.
    SaveData::Instance = SaveData();
    SaveLoad::LoadProgress();  // what is on disk
    EXPECT_EQ(SaveData::Instance.Level, 4);
    EXPECT_FALSE(SaveData::Instance.OldLockUnlock || SaveData::Instance.CardLockUnlock ||
                 SaveData::Instance.PasswordLockUnlock || SaveData::Instance.FuelEnter ||
                 SaveData::Instance.BatteryPlace);
    EXPECT_TRUE(SaveData::Instance.ModeSelected);
    EXPECT_EQ(world.SceneName(), "LevelControl");
}

TEST_F(GameMenuTest, ResetWithoutAClockSaysSo) {
    LogCapture log;
    controller->ResetValueFunction();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Counnter does not exist !"));
    // A missing clock is reported but does not stop the reset, which still selects the mode.
    EXPECT_TRUE(SaveData::Instance.ModeSelected);
}

}  // namespace
