// The level controller on a small fixture scene (tests/fixtures/scenes/LevelControl.json):
// three characters; level 1 with two objectives, a secondary spawn, an item, a 5:00 clock
// and two reward tiers; level 2 with one objective that lacks its instruction; level 3
// with no objectives and a clock of 0 s.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneIO.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"
#include "game/GameTypes.h"
#include "game/core/GameController.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "support/TempDir.h"
#include "support/WorldSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;

namespace {

// SetUp loads the scene but runs no frame, so a test can still change the controller or the
// session before Begin starts the level. Tests that need several fresh starts load the scene into
// worlds of their own and leave this one unticked or finished.
class GameControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Many tests provoke errors on purpose. They are read from `log` and kept off the console.
        Log::SetConsole(false);
        // Has to come before the scene is loaded, because the file names its components by type.
        game::RegisterGameTypes();
        // Sends the save file to the temporary folder, so that no test reads or overwrites a real
        // one.
        ASSERT_TRUE(Application::SetPersistentDataPath(dir.Path()));
        AudioClips::SetRoot(testing_support::Fixture("assets"));
        GameManager::Instance() = GameManager();
        SaveData::Instance = SaveData();
        AudioListener::SetVolume(1);
        audio = world.AddSystem(std::make_unique<AudioSystem>());
        ASSERT_TRUE(world.LoadSceneNow(testing_support::Fixture("scenes/LevelControl.json")));
        // Owned by the world. The pointer holds because no test loads another scene into this
        // world.
        controller = world.FindObjectOfType<GameController>();
        ASSERT_NE(controller, nullptr);
    }
    // Resets what the process shares. The world itself is destroyed only afterwards, with the
    // fixture's other members.
    void TearDown() override {
        GameManager::Instance() = GameManager();
        SaveData::Instance = SaveData();
        AudioClips::SetRoot("");
        AudioListener::SetVolume(1);
        Log::SetConsole(true);
    }

    // The first frame runs the start-up.
    void Begin() { world.Tick(kStep); }
    // Advances by frames of kStep, so Run(1) is four frames. A time that is no multiple of 0.25 s
    // cannot be hit exactly.
    void Run(float seconds) { testing_support::RunFor(world, seconds, kStep); }

    // By name, active or not.
    GameObject* Named(const std::string& name) const { return testing_support::Named(world, name); }
    // Looks at the object's own switch only, not at its parents. A name that does not exist counts
    // as not shown, so a destroyed object passes an EXPECT_FALSE as well.
    bool Shown(const std::string& name) const {
        GameObject* o = Named(name);
        return o && o->ActiveSelf();
    }
    // For names known to be in the scene and to carry a Text; neither is checked.
    Text& TextOf(const std::string& name) const { return *Named(name)->GetComponent<Text>(); }
    std::string Clock() const { return TextOf("TimerText").text; }
    // Counts the plays of one clip since the world was made, not since the last call. The cast
    // relies on the audio system's output being the recording one.
    int OneShots(const std::string& clip) const {
        int n = 0;
        for (const AudioEvent& e : static_cast<RecordingAudioOutput&>(audio->Output()).Events())
            if (e.kind == AudioEventKind::OneShot && e.clip == clip) ++n;
        return n;
    }
    // The level unlocked in the file, as the next process would read it.
    int LevelOnDisk() const {
        // The load goes through the shared record, so the live one is set aside and put back.
        // Loading over defaults keeps the live level from passing for the stored one.
        SaveData keep = SaveData::Instance;
        SaveData::Instance = SaveData();
        SaveLoad::LoadProgress();
        const int level = SaveData::Instance.Level;
        SaveData::Instance = keep;
        return level;
    }

    // A quarter of a second has an exact binary form, so many steps add up without drift and the
    // clock tests can count on whole seconds.
    static constexpr float kStep = 0.25f;
    // The folder and the log stand before the world because members are destroyed in reverse
    // order: both must still be there while the world is taken down.
    testing_support::TempDir dir;
    LogCapture log;
    World world;
    AudioSystem* audio = nullptr;
    GameController* controller = nullptr;
};

// Checks the nested records in both directions: first that lists, references and clips arrive from
// the scene file, then that a dump can be edited and loaded again.
TEST_F(GameControllerTest, RecordsLoadFromTheSceneAndDumpBack) {
    const Level_Data& first = controller->Levels[0];
    EXPECT_EQ(controller->Levels.size(), 3u);
    EXPECT_EQ(controller->PlayableLevels, 3);
    EXPECT_EQ(controller->PreviousScene, Scenes::MainMenu);  // not in the file: the default
    EXPECT_EQ(first.SecondaryPlayers.at(0).SpawnPoint.Get(), Named("SecondarySpawn_1"));
    EXPECT_EQ(first.RewardLevels.at(1).RewardInfo.at(0).RewardAmount, 20);
    EXPECT_EQ(controller->Players.at(1).PlayerControls.Get(), Named("Controls_2")->GetComponent<CanvasGroup>());
    EXPECT_EQ(controller->Game_Elements.Timer_txt.Get(), &TextOf("TimerText"));
    ASSERT_NE(controller->SFX_Elements.LevelCompleteSFX, nullptr);
    EXPECT_EQ(controller->SFX_Elements.LevelCompleteSFX->name, "Win");
    // The fixture must load without any message, so that messages found by other tests come from
    // what they did.
    EXPECT_TRUE(log.Lines().empty());

    // Enumerations by name or number; a bad name is reported with its place.
    const std::string dumped = SceneIO::DumpScene(world).dump();
    Json scene = Json::parse(dumped);
    // Relies on the controller being the first component of the first object in the scene.
    Json& fields = scene["objects"][0]["components"][0]["fields"];
    EXPECT_EQ(fields["NextScene"], "GamePlay");
    EXPECT_EQ(fields["Levels"][0]["RewardLevels"][0]["RewardInfo"][0]["RewardType"], "Coins");
    // The dump writes enumerations by name; here one is given by number instead, and 2 must be
    // read as LevelSelection.
    fields["NextScene"] = 2;
    // Not a known reward type. The message has to give the whole path, with the index in every
    // list, so that the entry can be found in a large scene.
    fields["Levels"][0]["RewardLevels"][0]["RewardInfo"][0]["RewardType"] = "Gems";
    const std::string edited = dir.File("Edited.json");
    ASSERT_TRUE(Files::WriteAtomic(edited, scene.dump()));
    World other;
    ASSERT_TRUE(other.LoadSceneNow(edited));
    auto* loaded = other.FindObjectOfType<GameController>();
    EXPECT_EQ(loaded->NextScene, Scenes::LevelSelection);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "field 'Levels[0].RewardLevels[0].RewardInfo[0].RewardType': unknown value \"Gems\""));
    EXPECT_STREQ(ToName(loaded->NextScene), "LevelSelection");
}

TEST_F(GameControllerTest, StartBuildsOnlyTheChosenLevel) {
    auto& session = GameManager::Instance();
    // These lines recreate what a finished level leaves behind: an outcome, a stopped time scale
    // and paused sound. The start must clear all of it, or the new level would begin frozen.
    session.GameStatus = "Loose";  // left over from the last level
    world.GetTime().SetTimeScale(0);
    AudioListener::SetPaused(true);
    // The dialogs are on in the scene, so their being off after the first frame is the
    // controller's doing.
    for (const char* dialog : {"LevelComplete", "FinalComplete", "LevelFailed", "GameExit", "PauseMenu", "HelpScreen"})
        ASSERT_TRUE(Shown(dialog));
    Begin();

    EXPECT_EQ(session.GameStatus, "");
    EXPECT_EQ(world.GetTime().timeScale, 1);
    EXPECT_FALSE(AudioListener::Paused());
    for (const char* dialog : {"LevelComplete", "FinalComplete", "LevelFailed", "GameExit", "PauseMenu", "HelpScreen"})
        EXPECT_FALSE(Shown(dialog)) << dialog;

    // The other levels and their spawn points are gone.
    EXPECT_TRUE(Shown("Level_1"));
    // Named finds inactive objects too, so null means that they were removed and not just hidden.
    for (const char* gone : {"Level_2", "Spawn_2", "Level_3", "Spawn_3"}) EXPECT_EQ(Named(gone), nullptr) << gone;

    EXPECT_EQ(session.Objectives, 2);
    EXPECT_EQ(TextOf("InstructionText").text, "Find the key.");
    EXPECT_TRUE(Shown("Finish_1a"));
    // The second finish point waits until the first objective is done.
    EXPECT_FALSE(Shown("Finish_1b"));
    EXPECT_TRUE(Shown("Timer"));
    // The limit is 5:00, and the clock takes its first second off in the very first frame.
    EXPECT_EQ(Clock(), "04:59");
    EXPECT_EQ(Named("Item")->GetTransform().Position(), Vec3(7, 1, 7));

    // The one-shot source sits under the sound controller.
    GameObject* fx = world.Find("FX_AudioSource");
    ASSERT_NE(fx, nullptr);
    // The controller makes this object itself, so its place, its parent and its AudioSource are
    // all checked.
    EXPECT_EQ(fx->GetTransform().Parent(), &Named("SFXController")->GetTransform());
    EXPECT_EQ(fx->GetTransform().Position(), Vec3(0, 2, 0));
    EXPECT_NE(fx->GetComponent<AudioSource>(), nullptr);

    // First gameplay start of the process: the record is loaded, the run has begun.
    EXPECT_TRUE(session.Initialized);
    // The menu offers to resume when this is false, so starting the level is what marks the run as
    // under way.
    EXPECT_FALSE(SaveData::Instance.ModeSelected);
    EXPECT_TRUE(Files::Exists(dir.File("SavedGame.json")));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "New Game Creation Successful --> "));
}

TEST_F(GameControllerTest, SpawnsByHowThePlayerCameIn) {
    struct Case {
        const char* name;
        // 0 means that the player came without the selection screens, and the session's character
        // is then ignored: the first case has 2 chosen, yet the level's own character 0 appears.
        int sessionStatus;
        // 2 stands for index 1 in Players. With three characters, 4 is one past the end and 0 is
        // before the beginning; both must be refused with an error and no character switched on.
        int chosen;  // 1-based, as selection leaves it
        int active;  // index of the active character, -1 for none
        Vec3 activeAt;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"straight from the menu: the level's character", 0, 2, 0, {1, 0, 1}, nullptr},
        {"through selection: the chosen character", 1, 2, 1, {1, 0, 1}, nullptr},
        {"chosen character does not exist", 1, 4, -1, {}, "Player->4 has not been assigned in the inspector !"},
        {"no character chosen", 1, 0, -1, {}, "Player->0 has not been assigned in the inspector !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A world for each case, because the level is built only once, in a controller's first
        // frame. The fixture's own world is never ticked here.
        World w;
        ASSERT_TRUE(w.LoadSceneNow(testing_support::Fixture("scenes/LevelControl.json")));
        GameManager::Instance() = GameManager();
        GameManager::Instance().SessionStatus = c.sessionStatus;
        GameManager::Instance().CurrentPlayer = c.chosen;
        // Drops whatever loading wrote, so that the counts below cover the start-up alone.
        log.Clear();
        w.Tick(kStep);
        auto* gc = w.FindObjectOfType<GameController>();
        for (int i = 0; i < 3; ++i) {
            const Player_Attributes& p = gc->Players[static_cast<std::size_t>(i)];
            const bool isActive = i == c.active;
            // Only the active character is on; the third stands at its secondary spawn, off.
            EXPECT_EQ(p.PlayerObject->ActiveSelf(), isActive) << i;
            // The controls go with the character: a character that is off must also have controls
            // that are invisible and take no touches.
            EXPECT_EQ(p.PlayerControls->alpha, isActive ? 1.0f : 0.0f) << i;
            EXPECT_EQ(p.PlayerControls->interactable, isActive) << i;
            EXPECT_EQ(p.PlayerControls->blocksRaycasts, isActive) << i;
        }
        if (c.active >= 0) {
            const Transform& t = gc->Players[static_cast<std::size_t>(c.active)].PlayerObject->GetTransform();
            EXPECT_EQ(t.Position(), c.activeAt);
            EXPECT_NEAR(t.EulerAngles().y, 90.0f, 1e-3);
            EXPECT_EQ(gc->Players[2].PlayerObject->GetTransform().Position(), Vec3(5, 0, 5));
        }
        if (c.error) EXPECT_EQ(log.Count(LogLevel::Error, c.error), 1);
        else EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
    }
}

// A secondary character is put at its spawn point unless its index is the primary character's or
// lies outside the list. Such an entry is reported and skipped, and the level starts all the same.
TEST_F(GameControllerTest, SecondarySpawnsThatCannotBePlacedAreReported) {
    struct Case {
        const char* name;
        int sessionStatus, chosen;
        std::vector<int> secondary;
        LogLevel level;
        const char* message;
    };
    // Secondary entries count characters from 0 and the session counts from 1, so in the second
    // case chosen 3 and secondary index 2 are the same character.
    const std::vector<Case> cases = {
        {"names the primary character", 0, 1, {0}, LogLevel::Error,
         "Secondary player at Index->0 already specified as primary !"},
        {"names the character chosen in selection", 1, 3, {2}, LogLevel::Error,
         "Secondary player at Index->2 already specified as primary !"},
        {"names no character", 0, 1, {7}, LogLevel::Error, "Player at Index->7 has not been assigned in the inspector !"},
        {"none listed", 0, 1, {}, LogLevel::Warning, "You have not specified any secondary players for Level->1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        ASSERT_TRUE(w.LoadSceneNow(testing_support::Fixture("scenes/LevelControl.json")));
        auto* gc = w.FindObjectOfType<GameController>();
        // Taken before the list is cleared, so that the new entries can use the scene's own spawn
        // point.
        GameObject* spot = gc->Levels[0].SecondaryPlayers[0].SpawnPoint.Get();
        gc->Levels[0].SecondaryPlayers.clear();
        for (int index : c.secondary) gc->Levels[0].SecondaryPlayers.push_back({index, spot});
        GameManager::Instance() = GameManager();
        GameManager::Instance().SessionStatus = c.sessionStatus;
        GameManager::Instance().CurrentPlayer = c.chosen;
        log.Clear();
        w.Tick(kStep);
        EXPECT_EQ(log.Count(c.level, c.message), 1);
        // That point is at (5, 0, 5), and no character may have ended up there.
        for (const Player_Attributes& p : gc->Players)
            EXPECT_NE(p.PlayerObject->GetTransform().Position(), Vec3(5, 0, 5)) << p.PlayerObject->Name();
    }
}

TEST_F(GameControllerTest, EnemiesByMode) {
    struct Case {
        const char* mode;
        bool hagwen, grandPa;
    };
    // The scene has Hagwen on and GrandPa off before the tests switch them around.
    const std::vector<Case> cases = {
        {"Practice", false, false}, {"Easy", true, false}, {"Normal", true, false},
        {"Hard", true, true},       {"Nightmare", false, true},  // unknown: left as the scene has them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        World w;
        ASSERT_TRUE(w.LoadSceneNow(testing_support::Fixture("scenes/LevelControl.json")));
        auto* gc = w.FindObjectOfType<GameController>();
        // Turned round from what the scene has. Easy and Normal must now change both enemies, and
        // a mode the controller does not know shows by leaving exactly this state.
        gc->Hagwen->SetActive(false);
        gc->GrandPa->SetActive(true);
        GameManager::Instance() = GameManager();
        GameManager::Instance().Initialized = true;  // keep the record set here
        SaveData::Instance = SaveData();
        SaveData::Instance.Modes = c.mode;
        w.Tick(kStep);
        EXPECT_EQ(gc->Hagwen->ActiveSelf(), c.hagwen);
        EXPECT_EQ(gc->GrandPa->ActiveSelf(), c.grandPa);
    }
}

// Follows one run of the 5:00 clock from its first second to the frozen failure dialog. The waits
// build on each other, so changing one shifts all the checks after it.
TEST_F(GameControllerTest, ClockCountsDownTurnsRedAndLosesOnTheZeroTick) {
    Begin();
    EXPECT_EQ(Clock(), "04:59");
    EXPECT_EQ(TextOf("TimerText").color, Color::White());
    Run(1);
    // From here on the clock loses one second for each second run.
    EXPECT_EQ(Clock(), "04:58");

    // The clock stood at 4:58, that is 298 s, and 298 - 282 leaves 16, the last value before the
    // warning begins.
    Run(282);  // 16 s left
    EXPECT_EQ(Clock(), "00:16");
    EXPECT_EQ(TextOf("TimerText").color, Color::White());
    EXPECT_FALSE(Shown("CountDown"));
    Run(1);
    // At 15 s the text turns red and the countdown appears, both in the same tick.
    EXPECT_EQ(Clock(), "00:15");
    EXPECT_EQ(TextOf("TimerText").color, Color::Red());
    EXPECT_TRUE(Shown("CountDown"));

    Run(14);
    EXPECT_EQ(Clock(), "00:01");
    EXPECT_EQ(GameManager::Instance().GameStatus, "");
    Run(1);
    // The level is lost in the tick that reaches zero, not one second later. That tick also puts
    // the countdown away and pauses the timer.
    EXPECT_EQ(Clock(), "00:00");
    EXPECT_EQ(GameManager::Instance().GameStatus, "Loose");
    EXPECT_FALSE(Shown("CountDown"));
    EXPECT_TRUE(controller->TimerPaused);
    EXPECT_EQ(OneShots("Lose"), 1);

    // Failure dialog after GameLooseDelay (1.5 s), with the reason; frozen 2 s later.
    Run(1.25f);
    EXPECT_FALSE(Shown("LevelFailed"));
    // Makes 1.75 s since the loss, just past the delay of 1.5 s; the check before it was at 1.25
    // s.
    Run(0.5f);
    EXPECT_TRUE(Shown("LevelFailed"));
    EXPECT_TRUE(Shown("Reason"));
    EXPECT_EQ(TextOf("ReasonText").text, "Caught.");
    EXPECT_EQ(Named("Logo")->GetComponent<Image>()->sprite, "Skull");
    EXPECT_EQ(world.GetTime().timeScale, 1);
    // The time scale is still 1 while the dialog appears and drops to 0 two seconds later, which
    // is 3.5 s after the loss. This run ends at 3.75 s.
    Run(2);
    EXPECT_EQ(world.GetTime().timeScale, 0);
    EXPECT_EQ(Clock(), "00:00");
    EXPECT_EQ(LevelOnDisk(), 1);  // a loss never saves
}

TEST_F(GameControllerTest, ClockStandsStillWhilePausedByTimeScaleOrFlag) {
    Begin();
    // The first frame showed 04:59, and ten seconds more give 04:49.
    Run(10);
    ASSERT_EQ(Clock(), "04:49");
    world.GetTime().SetTimeScale(0);  // the pause menu
    // Frames go on for 30 s, but the clock waits in scaled time and does not move. The flag stays
    // false, so the two ways of stopping the clock are independent of each other.
    Run(30);
    EXPECT_EQ(Clock(), "04:49");
    EXPECT_FALSE(controller->TimerPaused);
    world.GetTime().SetTimeScale(1);
    Run(1);
    EXPECT_EQ(Clock(), "04:48");

    // Here the time scale stays at 1, so the rest of the game runs on and only the clock is held.
    GameManager::Instance().PauseTimer();
    Run(5);
    EXPECT_EQ(Clock(), "04:48");
    GameManager::Instance().ResumeTimer();
    Run(1);
    EXPECT_EQ(Clock(), "04:47");
}

// Level 1 has two objectives. The first completion moves on to the next finish point and
// instruction, and the second one wins.
TEST_F(GameControllerTest, ObjectivesAdvanceAndTheLastOneWins) {
    Begin();
    Run(10);
    GameManager::Instance().TaskComplete();
    EXPECT_FALSE(Shown("Finish_1a"));
    EXPECT_TRUE(Shown("Finish_1b"));
    EXPECT_EQ(TextOf("InstructionText").text, "Open the door.");
    EXPECT_EQ(OneShots("Win"), 0);

    GameManager::Instance().TaskComplete();
    EXPECT_FALSE(Shown("Finish_1b"));
    EXPECT_EQ(OneShots("Win"), 1);
    EXPECT_EQ(SaveData::Instance.Level, 2);  // raised at once, before the dialog
    EXPECT_EQ(LevelOnDisk(), 2);
    // 289 of 300 s is 96 % once truncated, which selects the second tier with its 20 coins.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Reward # 0-> 20 Coins"));  // 289 of 300 s left

    // The clock stops with the win.
    const std::string stopped = Clock();
    // The dialog is not there 0.75 s after the win and is there at 1.25 s.
    Run(0.75f);
    EXPECT_FALSE(Shown("LevelComplete"));
    Run(0.5f);
    EXPECT_TRUE(Shown("LevelComplete"));
    EXPECT_FALSE(Shown("FinalComplete"));
    // Adds up to 2.75 s since the win, with the game still running; the next step makes it 3 s,
    // and the time scale must be 0.
    Run(1.5f);
    EXPECT_EQ(world.GetTime().timeScale, 1);
    Run(0.25f);
    EXPECT_EQ(world.GetTime().timeScale, 0);
    EXPECT_EQ(Clock(), stopped);
}

TEST_F(GameControllerTest, WinningTheLastLevelShowsTheFinalDialog) {
    // Makes level 1 the last playable one. Set before the first frame, like all changes to the
    // level's setup.
    controller->PlayableLevels = 1;
    Begin();
    GameManager::Instance().TaskComplete();
    GameManager::Instance().TaskComplete();
    Run(1.25f);
    EXPECT_TRUE(Shown("FinalComplete"));
    EXPECT_FALSE(Shown("LevelComplete"));
}

// Each case wins level 1. With level 1 as the highest unlocked, level 2 opens; with 3 already
// unlocked, replaying level 1 must not lower or raise it.
TEST_F(GameControllerTest, OnlyWinningTheHighestUnlockedLevelRaisesIt) {
    struct Case {
        int unlocked, expected;
    };
    for (const Case c : {Case{1, 2}, Case{3, 3}}) {
        SCOPED_TRACE(c.unlocked);
        SaveData::Instance = SaveData();
        SaveData::Instance.Level = c.unlocked;
        // The record has to be on disk, since a first start reads the file and replaces what is in
        // memory.
        ASSERT_TRUE(SaveLoad::SaveProgress());
        World w;
        ASSERT_TRUE(w.LoadSceneNow(testing_support::Fixture("scenes/LevelControl.json")));
        GameManager::Instance() = GameManager();
        w.Tick(kStep);  // loads the file: Initialized is false
        GameManager::Instance().TaskComplete();
        GameManager::Instance().TaskComplete();
        EXPECT_EQ(SaveData::Instance.Level, c.expected);
        EXPECT_EQ(LevelOnDisk(), c.expected);
        // A second completion after the win repeats the outcome but raises nothing more.
        GameManager::Instance().TaskComplete();
        EXPECT_EQ(LevelOnDisk(), c.expected);
    }
}

// The share of time left is cut to a whole percentage and compared with each tier in turn, and a
// later match replaces an earlier one. With 150 of 300 s, 50 % fits both 0 to 100 and 40 to 60, so
// the result is 7 and not 5.
TEST_F(GameControllerTest, RewardTiersLastMatchWins) {
    struct Case {
        const char* name;
        std::vector<Reward_Data> tiers;
        float timeLeft;  // of 300 s
        int expected;
    };
    // Lower limit, upper limit, and a single coins reward, which is therefore reward 0 of its
    // tier.
    auto tier = [](int lo, int hi, int amount) { return Reward_Data{lo, hi, {{RewardTypes::Coins, amount}}}; };
    const std::vector<Case> cases = {
        {"half the time left", {tier(0, 49, 10), tier(50, 100, 20)}, 150, 20},
        {"just below half: 49.67 % truncates to 49", {tier(0, 49, 10), tier(50, 100, 20)}, 149, 10},
        {"limits are inclusive", {tier(0, 49, 10), tier(50, 100, 20)}, 300, 20},
        {"overlapping tiers: the last match wins", {tier(0, 100, 5), tier(40, 60, 7)}, 150, 7},
        {"no tier matches: the previous amount stays", {tier(0, 10, 5), tier(90, 100, 7)}, 150, 33},
        {"a matching tier without this reward kind is skipped", {tier(0, 100, 5), Reward_Data{40, 60, {}}}, 150, 5},
    };
    Begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier reckoning left 33 behind.
        controller->Levels[0].RewardLevels = {tier(0, 100, 33)};
        controller->LevelTime = c.timeLeft;
        // Makes sure that the earlier amount is really in place, since the case without a match
        // expects to get it back.
        ASSERT_EQ(controller->CalculateRewardAmount(0), 33);
        controller->Levels[0].RewardLevels = c.tiers;
        EXPECT_EQ(controller->CalculateRewardAmount(0), c.expected);
    }
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Reward # 0 has not been defined in reward tier 1 of Level->1"));
}

TEST_F(GameControllerTest, RewardsNeedTheTierOfTheLevel) {
    Begin();
    auto& level = controller->Levels[0];
    // No tiers at all and a tier with no rewards in it are separate mistakes, each with its own
    // message.
    level.RewardLevels = {};
    controller->GiveRewards();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No reward tier has been defined for Level->1 in the inspector !"));

    level.RewardLevels = {Reward_Data{0, 100, {}}};
    controller->GiveRewards();
    EXPECT_EQ(log.Count(LogLevel::Error, "No rewards have been defined in the inspector !"), 1);

    level.RewardLevels = {Reward_Data{0, 100, {{RewardTypes::Coins, 100}, {RewardTypes::Other, 3}}}};
    // 40 % of the 300 s, which is inside the only tier, so both of its rewards are reported.
    controller->LevelTime = 120;
    controller->GiveRewards();
    EXPECT_EQ(log.Count(LogLevel::Info, "Reward # 0-> 100 Coins"), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "Reward # 1-> 3 Other"), 1);
    EXPECT_EQ(SaveData::Instance.Coins, 0);  // reported, not credited
}

// Only the first loss starts the sound and the dialog. The second is answered with a warning, so
// that no second sequence runs beside the first.
TEST_F(GameControllerTest, TwoLossesEndTheLevelOnce) {
    Begin();
    Run(2);
    // The clock and the player's health give out in the same frame.
    GameManager::Instance().GameLoose(0);
    GameManager::Instance().GameLoose(0);
    Run(5);
    EXPECT_EQ(OneShots("Lose"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Game loose being called multiple times !"), 1);
    EXPECT_TRUE(Shown("LevelFailed"));
    EXPECT_EQ(world.GetTime().timeScale, 0);
}

TEST_F(GameControllerTest, TheFirstOutcomeStands) {
    {
        SCOPED_TRACE("objective completed after the loss");
        Begin();
        GameManager::Instance().GameLoose(0);
        GameManager::Instance().TaskComplete();
        GameManager::Instance().TaskComplete();
        // Long enough for a dialog and the freeze after it to have appeared, had the late win been
        // accepted.
        Run(5);
        EXPECT_EQ(OneShots("Win"), 0);
        EXPECT_EQ(OneShots("Lose"), 1);
        EXPECT_FALSE(Shown("LevelComplete"));
        EXPECT_FALSE(log.Contains(LogLevel::Info, "Reward #"));
        EXPECT_EQ(LevelOnDisk(), 1);
    }
    {
        SCOPED_TRACE("caught while the win dialog is on its way");
        World w;
        ASSERT_TRUE(w.LoadSceneNow(testing_support::Fixture("scenes/LevelControl.json")));
        // A new session for the second world. Its controller starts in the next line, and the
        // session's calls then reach that one instead of the fixture's.
        GameManager::Instance() = GameManager();
        w.Tick(kStep);
        GameManager::Instance().TaskComplete();
        GameManager::Instance().TaskComplete();
        GameManager::Instance().GameLoose(0);
        // Five seconds, past both the win dialog and the point where time is stopped.
        for (int i = 0; i < 20; ++i) w.Tick(kStep);
        int failedShown = 0, completeShown = 0;
        // Counted by hand because Shown looks in the fixture's world, not in this one.
        for (auto& o : w.Objects()) {
            if (o->Name() == "LevelFailed" && o->ActiveSelf()) ++failedShown;
            if (o->Name() == "LevelComplete" && o->ActiveSelf()) ++completeShown;
        }
        EXPECT_EQ(failedShown, 0);
        EXPECT_EQ(completeShown, 1);
    }
}

TEST_F(GameControllerTest, LossWithoutReasonsShowsNoReasonBlock) {
    controller->ReasonBased = false;
    Begin();
    GameManager::Instance().GameLoose(0);
    Run(2);
    EXPECT_TRUE(Shown("LevelFailed"));
    EXPECT_FALSE(Shown("Reason"));

    controller->ReasonBased = true;
    // No reason has this index. It must be reported by number instead of being read from the list.
    controller->SetGameOverReason(3);
    EXPECT_EQ(log.Count(LogLevel::Error, "Game over reason for index 3 does not exist !"), 1);
}

// A level with gaps in its setup must still start, with one message for each gap. None of these
// levels runs a clock: its object is off and its text stays empty.
TEST_F(GameControllerTest, IncompleteLevelsAreReported) {
    struct Case {
        const char* name;
        int level;
        std::vector<std::pair<LogLevel, std::string>> messages;
        bool clock;
    };
    const std::vector<Case> cases = {
        {"an objective without instruction", 2,
         {{LogLevel::Warning, "Please write insctruction for Level->2 Objective->1 in the inspector !"}}, false},
        {"no objectives and a clock of 0 s", 3,
         {{LogLevel::Error, "No Objectives have been defined in the inspector !"},
          {LogLevel::Error, "Level->3 is time based but its time limit is 0 s in the inspector !"}},
         false},
        {"a level beyond the list", 7,
         {{LogLevel::Error, "Level->7 has not been defined in the inspector ! (3 levels defined)"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        ASSERT_TRUE(w.LoadSceneNow(testing_support::Fixture("scenes/LevelControl.json")));
        GameManager::Instance() = GameManager();
        // Has to be set after the session is renewed and before the first frame, which is when the
        // controller reads it.
        GameManager::Instance().CurrentLevel = c.level;
        log.Clear();
        w.Tick(kStep);
        for (auto& [level, text] : c.messages) EXPECT_EQ(log.Count(level, text), 1) << text;
        auto* gc = w.FindObjectOfType<GameController>();
        EXPECT_EQ(gc->Game_Elements.Timer->ActiveSelf(), c.clock);
        // Two seconds, enough for a clock that was wrongly started to write its text.
        for (int i = 0; i < 8; ++i) w.Tick(kStep);
        EXPECT_EQ(gc->Game_Elements.Timer_txt->text, "");  // no clock ticks

        // Nothing to win on a level without objectives or one that does not exist.
        GameManager::Instance().TaskComplete();
        for (int i = 0; i < 20; ++i) w.Tick(kStep);
        // A level without objectives is won by any completion; one that does not exist is not.
        EXPECT_EQ(w.GetTime().timeScale, c.level == 7 ? 1 : 0);
    }
    EXPECT_EQ(LevelOnDisk(), 1);  // levels 2 and 3 won, but level 1 is the highest unlocked
}

TEST_F(GameControllerTest, ForwardsFromTheSessionAndAppliesTheSoundSetting) {
    // Marks the record as loaded; otherwise the start would read the file and lose the sound
    // setting made in the next line.
    GameManager::Instance().Initialized = true;
    SaveData::Instance.SoundCheck = false;
    Begin();
    EXPECT_EQ(AudioListener::Volume(), 0);

    // Counts characters from 0, unlike CurrentPlayer, so this is the third one. The switch turns
    // the old character and its controls off along with turning the new one on.
    GameManager::Instance().SwitchPlayer(2, true);
    EXPECT_FALSE(controller->Players[0].PlayerObject->ActiveSelf());
    EXPECT_TRUE(controller->Players[2].PlayerObject->ActiveSelf());
    EXPECT_EQ(controller->Players[2].PlayerControls->alpha, 1);
    EXPECT_EQ(controller->Players[0].PlayerControls->alpha, 0);

    // One past the end: the error is reported and the current character stays in play.
    GameManager::Instance().SwitchPlayer(3, true);
    EXPECT_EQ(log.Count(LogLevel::Error, "Player at index-> 3 does not exist !"), 1);
    EXPECT_TRUE(controller->Players[2].PlayerObject->ActiveSelf());

    // The second argument decides whether the character's object is switched off too; with false
    // it stays on.
    controller->DeactivatePlayer(2, false);
    EXPECT_TRUE(controller->Players[2].PlayerObject->ActiveSelf());
    controller->DeactivatePlayer(2, true);
    EXPECT_FALSE(controller->Players[2].PlayerObject->ActiveSelf());
}

TEST_F(GameControllerTest, StartingFromASceneWrittenByARunningGameMakesOneOutcomeSource) {
    Begin();
    const std::string dumped = dir.File("Running.json");
    // Written after the start, so the file already contains the FX_AudioSource that the controller
    // made.
    ASSERT_TRUE(SceneIO::WriteFile(world, dumped));
    // The second round starts from the file that the first one wrote, so a source left over on
    // each start would be seen to pile up.
    for (int restart = 1; restart <= 2; ++restart) {
        SCOPED_TRACE(restart);
        World w;
        w.AddSystem(std::make_unique<AudioSystem>());
        ASSERT_TRUE(w.LoadSceneNow(dumped));
        GameManager::Instance() = GameManager();
        w.Tick(kStep);
        int sources = 0;
        // An object already marked for removal may still be in the list, and only living ones
        // count.
        for (auto& o : w.Objects())
            if (o->IsAlive() && o->Name() == "FX_AudioSource") ++sources;
        EXPECT_EQ(sources, 1);
        ASSERT_TRUE(SceneIO::WriteFile(w, dumped));
    }
}

// Operations that the scene can bind (buttons, animation events, input scripts) must not
// read past the level's objectives.
TEST_F(GameControllerTest, ObjectiveStepsBoundInTheSceneStayInsideTheObjectives) {
    // The session's choice is made before the first frame, so the controller starts directly on
    // this level.
    GameManager::Instance().CurrentLevel = 3;  // no objectives
    Begin();
    ASSERT_TRUE(log.Contains(LogLevel::Error, "No Objectives have been defined in the inspector !"));
    // Called by name, the way a binding in the scene reaches a method. With an empty list there is
    // no current objective, so both calls must return without touching the instruction text.
    controller->Type()->Call(*controller, "ActivateFinishPoint");
    controller->Type()->Call(*controller, "ShowInstruction");
    EXPECT_EQ(TextOf("InstructionText").text, "");
}

TEST_F(GameControllerTest, SceneWithoutPlayersOrSoundControllerStillStarts) {
    controller->Players.clear();
    // An inactive sound controller counts as missing: the start reports it as one that does not
    // exist.
    Named("SFXController")->SetActive(false);
    Begin();
    EXPECT_EQ(log.Count(LogLevel::Error, "No Players have been assigned in the inspector !"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "SFXController does not exist !"), 1);
    // Both errors are reported and the rest of the start still takes place, as the running clock
    // shows.
    EXPECT_EQ(Clock(), "04:59");
    GameManager::Instance().TaskComplete();
    GameManager::Instance().TaskComplete();  // wins without a sound to play
    Run(4);
    EXPECT_TRUE(Shown("LevelComplete"));
}

}  // namespace
