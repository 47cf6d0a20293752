// The tutorial's messages on a fixture scene of three messages with their buttons
// (tests/fixtures/scenes/Tutorial.json), and its completion reaching the level controller.
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/ui/Ui.h"
#include "game/GameTypes.h"
#include "game/core/GameManager.h"
#include "game/core/LevelControl.h"
#include "game/frontend/GameTutorial.h"
#include "support/TempDir.h"
#include "support/WorldSteps.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// Counts the level checks that the tutorial's completion causes.
class CheckCounter : public Component, public LevelControl {
public:
    int checks = 0;
    void Awake() override { GameManager::Instance().Register(*this); }
    void OnLevelCheck(int) override { ++checks; }
    void SwitchPlayer(int, bool) override {}
    void SetTimerPaused(bool) override {}
};

// Loads the message scene and adds a counting controller. The tutorial does not start before the
// first tick, so the controller is registered by then even though it is created after the scene.
class GameTutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        game::RegisterGameTypes();
        GameManager::Instance() = GameManager();
        // One open objective lets the tutorial's completion be seen twice: as a level check and as
        // the count going from 1 to 0.
        GameManager::Instance().Objectives = 1;
        ASSERT_TRUE(world.LoadSceneNow(testing_support::Fixture("scenes/Tutorial.json")));
        GameObject* holder = world.CreateObject("Controller");
        holder->SetTag("GameController");
        counter = holder->AddComponent<CheckCounter>();
        world.Tick(kStep);  // the tutorial starts
    }
    void TearDown() override {
        GameManager::Instance() = GameManager();
        Log::SetConsole(true);
    }
    void Run(float seconds) { testing_support::RunFor(world, seconds, kStep); }
    GameObject* Named(const std::string& name) const { return testing_support::Named(world, name); }
    // This reads the object's own switch and not that of its parents, so Showing has to compare
    // the panel with the messages itself.
    bool Shown(const std::string& name) const { return Named(name)->ActiveSelf(); }
    // Which message is up: 0 for none (the gap), -1 when the panel and messages disagree.
    int Showing() const {
        // Message 2 with the panel up gives 2, and neither of them gives 0. A panel without a
        // message, a message without the panel, or two messages at once give -1, so every
        // comparison with an expected number also checks the panel.
        int shown = 0, count = 0;
        for (int i = 1; i <= 3; ++i)
            if (Shown("Message_" + std::to_string(i))) shown = i, ++count;
        if (count > 1 || (count == 1) != Shown("MsgPanel")) return -1;
        return shown;
    }
    // Goes through the button, so the scene's binding from button to tutorial is tested too.
    void Ack(int n) { Ui::Click(*Named("Ok_" + std::to_string(n))); }

    // A quarter second is exact in binary, so steps add up without rounding: 2.75 is eleven steps
    // and the twelfth lands on 3 exactly. That lets the tests check the last frame before the
    // limit and the limit itself.
    static constexpr float kStep = 0.25f;
    World world;
    CheckCounter* counter = nullptr;
};

TEST_F(GameTutorialTest, MessagesFollowEachOtherThreeSecondsAfterEachAcknowledgement) {
    EXPECT_EQ(Showing(), 1);
    Run(10);
    EXPECT_EQ(Showing(), 1);  // waits for the player

    Ack(1);
    EXPECT_EQ(Showing(), 0);
    // One step short of the three seconds, so the gap must still be empty.
    Run(2.75f);
    EXPECT_EQ(Showing(), 0);
    Run(0.25f);
    EXPECT_EQ(Showing(), 2);

    Ack(2);
    Run(3);
    EXPECT_EQ(Showing(), 3);

    Ack(3);
    // The last acknowledgement also waits three seconds, this time for the completion instead of
    // another message.
    Run(2.75f);
    EXPECT_EQ(counter->checks, 0);
    Run(0.25f);
    EXPECT_EQ(counter->checks, 1);
    EXPECT_EQ(GameManager::Instance().Objectives, 0);
    EXPECT_EQ(Showing(), 0);
    // Long enough for several further gaps, which shows that the completion is not repeated.
    Run(10);
    EXPECT_EQ(counter->checks, 1);
}

TEST_F(GameTutorialTest, StaleAndRepeatedAcknowledgementsDoNothing) {
    auto* tutorial = world.FindObjectOfType<GameTutorial>();
    struct Step {
        const char* name;
        int ack;
        float wait;
        int showingAfter;
    };
    // Each step acknowledges `ack` (bypassing the buttons, as a stray binding would), waits
    // and checks which message is up.
    const std::vector<Step> steps = {
        {"message 2 while 1 is up", 2, 3, 1},
        {"message 1", 1, 0, 0},
        {"message 1 again in the gap", 1, 0, 0},
        {"message 2 in the gap, before it is up", 2, 3, 2},
        {"message 1 again while 2 is up", 1, 3, 2},
        {"message 2", 2, 0, 0},
        {"message 2 twice", 2, 3, 3},
        {"message 3", 3, 0, 0},
        {"message 3 again in the gap", 3, 3, 0},
        {"message 3 after the end", 3, 5, 0},
    };
    // The state carries over from row to row, so the order matters. An early acknowledgement of
    // message 2 in the gap is not remembered: the message still appears and stays up through the
    // next row's three seconds. Acknowledging it twice moves on by one message only, so message 3
    // follows.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        tutorial->ShowInstruction(s.ack);
        Run(s.wait);
        EXPECT_EQ(Showing(), s.showingAfter);
    }
    // Message 3 was acknowledged three times, yet the tutorial completed once.
    EXPECT_EQ(counter->checks, 1);
}

TEST_F(GameTutorialTest, AcknowledgingRunsTheGameAtNormalSpeed) {
    world.GetTime().SetTimeScale(0);  // something else had paused the game
    Ack(2);                 // stale: changes nothing
    EXPECT_EQ(world.GetTime().timeScale, 0);
    // A valid acknowledgement sets the scale back to 1, and the run below shows that the gap then
    // passes and message 2 arrives.
    Ack(1);
    EXPECT_EQ(world.GetTime().timeScale, 1);
    Run(3);
    EXPECT_EQ(Showing(), 2);
}

TEST(GameTutorialEmpty, WithoutMessagesItReportsAndNeverCompletes) {
    Log::SetConsole(false);
    game::RegisterGameTypes();
    LogCapture log;
    World world;
    GameObject* holder = world.CreateObject("Tutorial");
    auto* tutorial = holder->AddComponent<GameTutorial>();
    world.Tick(0.25f);
    tutorial->ShowInstruction(1);
    // Zero lies below the first message number, so both sides of the empty list are tried.
    tutorial->ShowInstruction(0);
    // Twenty steps make five seconds, more than the three-second gap, so a completion that had
    // been scheduled would have happened by now.
    for (int i = 0; i < 20; ++i) world.Tick(0.25f);
    EXPECT_EQ(log.Count(LogLevel::Error, "No tutorial messages have been assigned in the inspector !"), 1);
    // There is no controller in this world, so a completion would log this error. Its absence is
    // the evidence that none was attempted.
    EXPECT_FALSE(log.Contains(LogLevel::Error, "GameController does not exist !"));
    Log::SetConsole(true);
}

// A scene written by a running game carries the acknowledgement state; with the message
// list missing, an acknowledgement must not reach past it.
TEST(GameTutorialEmpty, StateFromTheSceneCannotAcknowledgeMissingMessages) {
    Log::SetConsole(false);
    game::RegisterGameTypes();
    testing_support::TempDir dir;
    const std::string scene = dir.File("Tutorial.json");
    // The saved fields claim that message 1 is up and waiting to be acknowledged, while the list
    // holds no message at all.
    ASSERT_TRUE(Files::WriteAtomic(scene, R"({"name": "Tutorial", "objects": [{"id": 1, "name": "Tutorial",
        "components": [{"type": "GameTutorial", "fields": {"Instruction": [], "nextMsg": true, "x": 1}}]}]})"));
    LogCapture log;
    World world;
    ASSERT_TRUE(world.LoadSceneNow(scene));
    auto* tutorial = world.FindObjectOfType<GameTutorial>();
    ASSERT_NE(tutorial, nullptr);
    // Loading has filled in the fields but the start has not run yet, so this call meets the saved
    // state before the tutorial could report the empty list.
    tutorial->ShowInstruction(1);  // before its start
    world.Tick(0.25f);
    tutorial->ShowInstruction(1);
    for (int i = 0; i < 20; ++i) world.Tick(0.25f);
    // The start reports the empty list once; the acknowledgements before and after it add no
    // further report.
    EXPECT_EQ(log.Count(LogLevel::Error, "No tutorial messages have been assigned in the inspector !"), 1);
    EXPECT_FALSE(log.Contains(LogLevel::Error, "GameController does not exist !"));
    Log::SetConsole(true);
}

}  // namespace
