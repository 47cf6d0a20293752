// The gameplay scene on a fresh data folder: level 1 is built with its first instruction
// and the tutorial up; played through with tests/fixtures/input/TutorialRun.txt the
// tutorial wins the level, the save file unlocks level 2 and the game freezes behind the
// success dialog.
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/core/Time.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneIO.h"
#include "game/GameTypes.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Reflect.h"
#include "game/core/GameController.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/frontend/SaveNotice.h"
#include "support/TempDir.h"

#include "RunSupport.h"

#include <gtest/gtest.h>


#include <string>
#include <vector>

using namespace engine;
using namespace e2e;

namespace {

bool Active(const Json& scene, const std::string& name) {
    const Json* o = FindObject(scene["objects"], name);
    EXPECT_NE(o, nullptr) << name;
    return o && (*o)["active"] == true;
}

TEST(GamePlayScene, LoadsWithoutErrorsAndDumpsBackUnchanged) {
    game::RegisterGameTypes();
    Layers::LoadNames(Assets::Path("settings/layers.json"));  // as the runner does
    LogCapture log;
    testing_support::TempDir dir;
    std::string dumped;
    {
        // Gone before the second load: a second scene's ad manager would otherwise give way
        // to the first one, which is still alive.
        World first;
        first.AddSystem(std::make_unique<NavigationSystem>(first));  // the enemies walk on it
        ASSERT_TRUE(first.LoadSceneNow("GamePlay"));
        EXPECT_EQ(first.SceneBuildIndex(), 2);
        dumped = SceneIO::DumpScene(first).dump(2);
    }
    ASSERT_TRUE(Files::WriteAtomic(dir.File("GamePlay.json"), dumped));
    World second;
    second.AddSystem(std::make_unique<NavigationSystem>(second));
    ASSERT_TRUE(second.LoadSceneNow(dir.File("GamePlay.json")));
    EXPECT_EQ(SceneIO::DumpScene(second).dump(2), dumped);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
}

TEST(GamePlayScene, EveryLevelStartsAndIsWonWithoutConfigurationErrors) {
    game::RegisterGameTypes();
    Layers::LoadNames(Assets::Path("settings/layers.json"));
    testing_support::TempDir dir;
    ASSERT_TRUE(Application::SetPersistentDataPath(dir.Path()));
    for (int level = 1; level <= 6; ++level) {
        SCOPED_TRACE(level);
        GameManager::Instance() = GameManager();
        SaveData::Instance = SaveData();
        GameManager::Instance().CurrentLevel = level;
        LogCapture log;
        World world;
        world.AddSystem(std::make_unique<NavigationSystem>(world));  // as the runner does
        ASSERT_TRUE(world.LoadSceneNow("GamePlay"));
        world.Tick(0.25f);
        auto* controller = world.FindObjectOfType<GameController>();
        ASSERT_NE(controller, nullptr);
        EXPECT_NE(world.Find("Level_" + std::to_string(level)), nullptr);
        const int objectives = GameManager::Instance().Objectives;
        EXPECT_GT(objectives, 0);
        for (int i = 0; i < objectives; ++i) GameManager::Instance().TaskComplete();
        for (int i = 0; i < 40; ++i) world.Tick(0.25f);
        EXPECT_EQ(world.GetTime().timeScale, 0);
        GameObject* dialog = controller->Game_Elements.LevelComplete.Get();
        if (level == 6) dialog = controller->Game_Elements.FinalComplete.Get();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->ActiveSelf());
        EXPECT_TRUE(log.Contains(LogLevel::Info, "Reward # 0-> "));
        EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
        EXPECT_FALSE(log.Contains(LogLevel::Warning, ""));
    }
}

TEST(GamePlayRun, FreshStartBuildsLevelOneAndShowsItsFirstInstruction) {
    testing_support::TempDir dir;
    const std::string dump = dir.File("dump.json");
    ASSERT_EQ(RunInProcess({"--headless", "--scene", "GamePlay", "--seconds", "5", "--dt", "0.0166666667",
                            "--data-dir", dir.Path(), "--dump-scene", dump}),
              0);
    EXPECT_EQ(ReadJson(dir.File("SavedGame.json"))["Level"], 1);
    EXPECT_EQ(ReadJson(dir.File("SavedGame.json"))["ModeSelected"], false);

    Json scene = ReadJson(dump);
    EXPECT_EQ(scene["time"]["timeScale"], 1.0);
    EXPECT_EQ(FieldsOf(*FindObject(scene["objects"], "InstructionText"), "Text")["text"], "Read the tutorial messages.");
    EXPECT_TRUE(Active(scene, "Timer"));
    EXPECT_EQ(FieldsOf(*FindObject(scene["objects"], "TimerText"), "Text")["text"], "04:55");
    EXPECT_TRUE(Active(scene, "TutorialPanel"));
    EXPECT_TRUE(Active(scene, "TutorialMessage_1"));
    EXPECT_TRUE(Active(scene, "Level_1"));
    for (const char* gone : {"Level_2", "Level_3", "Level_4", "Level_5", "Level_6"})
        EXPECT_EQ(FindObject(scene["objects"], gone), nullptr) << gone;
    EXPECT_TRUE(Active(scene, "Player_1"));
    EXPECT_FALSE(Active(scene, "Player_2"));
    EXPECT_FALSE(Active(scene, "Hagwen"));  // "Practice"
    for (const char* dialog : {"LevelComplete", "FinalComplete", "LevelFailed", "PauseMenu"})
        EXPECT_FALSE(Active(scene, dialog)) << dialog;

    // Nothing in the scene is misconfigured.
    auto log = Files::ReadAll(dir.File("wronghouse.log"));
    ASSERT_TRUE(log);
    EXPECT_EQ(log->find("[error]"), std::string::npos) << *log;
    EXPECT_EQ(log->find("[warning]"), std::string::npos) << *log;
}

TEST(GamePlayRun, TutorialRunWinsLevelOne) {
    testing_support::TempDir dir;
    const std::string dump = dir.File("dump.json");
    ASSERT_EQ(RunExecutable("--headless --scene GamePlay --seconds 20 --dt 0.0166666667 --data-dir " + dir.Path() +
                            " --input " + testing_support::Fixture("input/TutorialRun.txt") + " --dump-scene " + dump),
              0);
    EXPECT_EQ(ReadJson(dir.File("SavedGame.json"))["Level"], 2);

    Json scene = ReadJson(dump);
    EXPECT_EQ(scene["time"]["timeScale"], 0.0);
    EXPECT_TRUE(Active(scene, "LevelComplete"));
    EXPECT_FALSE(Active(scene, "FinalComplete"));
    EXPECT_FALSE(Active(scene, "LevelFailed"));
    EXPECT_FALSE(Active(scene, "TutorialPanel"));
    // Won 12 s in: the clock stopped at 04:48 and the whole run stood still from 16 s on.
    EXPECT_EQ(FieldsOf(*FindObject(scene["objects"], "TimerText"), "Text")["text"], "04:48");
    EXPECT_NEAR(scene["time"]["gameTime"].get<double>(), 16.0, 0.02);

    auto log = Files::ReadAll(dir.File("wronghouse.log"));
    ASSERT_TRUE(log);
    EXPECT_NE(log->find("Reward # 0-> 50 Coins"), std::string::npos);
    EXPECT_EQ(log->find("[error]"), std::string::npos) << *log;

    // The frozen end state, loaded as a scene, starts the level over: the working state
    // that the dump carries is set afresh.
    testing_support::TempDir again;
    const std::string second = again.File("dump.json");
    ASSERT_EQ(RunInProcess({"--headless", "--scene", dump, "--seconds", "5", "--dt", "0.0166666667", "--data-dir",
                            again.Path(), "--dump-scene", second}),
              0);
    Json restarted = ReadJson(second);
    EXPECT_EQ(restarted["time"]["timeScale"], 1.0);
    EXPECT_FALSE(Active(restarted, "LevelComplete"));
    EXPECT_TRUE(Active(restarted, "TutorialMessage_1"));
    // (The clock stays where it was: TimerPaused is a scene value and the dump says true.)
    EXPECT_EQ(FieldsOf(*FindObject(restarted["objects"], "InstructionText"), "Text")["text"],
              "Read the tutorial messages.");
}

}  // namespace

// Pause, resume, pause, retry with the advertising network running: adverts on the resume
// and on the retry only, and the retried level runs again from its start.
TEST(GamePlayRun, PauseMenuPacesInterstitialsAndRetryStartsTheLevelOver) {
    testing_support::TempDir dir;
    const std::string dump = dir.File("dump.json");
    ASSERT_EQ(RunExecutable("--headless --scene GamePlay --seconds 20 --data-dir " + dir.Path() + " --input " +
                            testing_support::Fixture("input/PauseResumeRetry.txt") + " --dump-scene " + dump),
              0);
    auto log = Files::ReadAll(dir.File("wronghouse.log"));
    ASSERT_TRUE(log);
    EXPECT_EQ(Occurrences(*log, "HandleAdOpened event received"), 2u) << *log;
    EXPECT_EQ(Occurrences(*log, "HandleAdClosed event received"), 2u);
    EXPECT_EQ(Occurrences(*log, "New Game Creation Successful"), 1u);
    EXPECT_EQ(log->find("[error]"), std::string::npos) << *log;

    Json scene = ReadJson(dump);
    EXPECT_EQ(scene["time"]["timeScale"], 1.0);
    EXPECT_FALSE(Active(scene, "PauseMenu"));
    // Retried at 12 s: the 5:00 clock started again, stood still behind the advert until it
    // was closed at 18 s, and has run for the last 2 s.
    EXPECT_TRUE(Active(scene, "TutorialPanel"));
    EXPECT_EQ(FieldsOf(*FindObject(scene["objects"], "TimerText"), "Text")["text"], "04:58");
}

// The save file's place is taken by a folder (as root, a read-only folder would still be
// written): the game plays on and exits 0, and the player is told once, on screen, that
// progress cannot be saved and why. The notice goes after its 8 s.
TEST(GamePlayRun, ProgressThatCannotBeSavedIsToldToThePlayerOnce) {
    testing_support::TempDir dir;
    ASSERT_TRUE(Files::MakeDirs(dir.File("SavedGame.json")));
    struct Case {
        const char* seconds;
        bool shown;
    };
    for (const Case& c : {Case{"5", true}, Case{"12", false}}) {
        SCOPED_TRACE(c.seconds);
        SaveNotice::ShownThisRun = false;
        const std::string dump = dir.File("dump.json");
        ASSERT_EQ(RunInProcess({"--headless", "--scene", "GamePlay", "--seconds", c.seconds, "--data-dir", dir.Path(),
                                "--input", testing_support::Fixture("input/TutorialRun.txt"), "--dump-scene", dump}),
                  0);
        Json scene = ReadJson(dump);
        EXPECT_EQ(Active(scene, "SaveNotice"), c.shown);
        const std::string text = FieldsOf(*FindObject(scene["objects"], "SaveNoticeText"), "Text")["text"];
        EXPECT_EQ(text.rfind("Your progress cannot be saved.\n", 0), 0u) << text;
        EXPECT_NE(text.find("Is a directory"), std::string::npos) << text;
    }
    // Won in the second run: that save was tried too, and told about only once.
    auto log = Files::ReadAll(dir.File("wronghouse.log"));
    ASSERT_TRUE(log);
    EXPECT_GE(Occurrences(*log, "Could not write the save file"), 2u);
    EXPECT_EQ(Occurrences(*log, "Told the player that progress cannot be saved"), 1u);
    EXPECT_NE(log->find("Reward # 0-> 50 Coins"), std::string::npos);
}
