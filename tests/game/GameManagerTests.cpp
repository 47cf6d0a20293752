// The session singleton and its way to the level controller.
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/scene/Reflect.h"
#include "game/core/GameManager.h"
#include "game/core/LevelControl.h"

#include <gtest/gtest.h>

using engine::LogCapture;
using engine::LogLevel;

namespace {

// Stands in for the level controller and records what the session forwards: one entry in checks
// per level check, one pair in switches per player switch, and the latest pause value.
class FakeController : public engine::Component, public LevelControl {
public:
    std::vector<int> checks;
    std::vector<std::pair<int, bool>> switches;
    bool paused = false;
    // Registering on waking means AddComponent alone connects the controller, so the tests can
    // call the session without ticking the world first.
    void Awake() override { GameManager::Instance().Register(*this); }
    void OnLevelCheck(int reasonIndex) override { checks.push_back(reasonIndex); }
    void SwitchPlayer(int index, bool active) override { switches.emplace_back(index, active); }
    void SetTimerPaused(bool p) override { paused = p; }
};

class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsole(false);
        engine::Registry::Get().Register<FakeController>("FakeController");
        // The session outlives each test, so it is replaced before the controller is created. In
        // the opposite order this assignment would overwrite whatever the registration had just
        // stored.
        GameManager::Instance() = GameManager();
        auto* holder = world.CreateObject("Controller");
        holder->SetTag("GameController");
        controller = holder->AddComponent<FakeController>();
    }
    void TearDown() override {
        GameManager::Instance() = GameManager();
        engine::Log::SetConsole(true);
    }
    engine::World world;
    FakeController* controller = nullptr;
    LogCapture log;
};

TEST_F(GameManagerTest, TaskCompleteLowersObjectivesAndAlwaysChecks) {
    auto& gm = GameManager::Instance();
    gm.Objectives = 2;
    gm.TaskComplete();
    EXPECT_EQ(gm.Objectives, 1);
    gm.TaskComplete();
    gm.TaskComplete();  // already 0: stays 0, still checks
    EXPECT_EQ(gm.Objectives, 0);
    // Three calls give three entries although Objectives went 2, 1, 0, 0. The zeros are the reason
    // index that a completed task passes on.
    EXPECT_EQ(controller->checks, (std::vector<int>{0, 0, 0}));
}

TEST_F(GameManagerTest, SecondLossEndsNothingMore) {
    auto& gm = GameManager::Instance();
    gm.GameLoose(2);
    gm.GameLoose(0);
    EXPECT_EQ(gm.GameStatus, "Loose");
    // Only the first reason, 2, arrives. The second call leaves the status and the checks alone
    // and accounts for the single warning.
    EXPECT_EQ(controller->checks, (std::vector<int>{2}));
    EXPECT_EQ(log.Count(LogLevel::Warning, "Game loose being called multiple times !"), 1);
}

TEST_F(GameManagerTest, ForwardsTimerAndPlayerSwitches) {
    auto& gm = GameManager::Instance();
    gm.PauseTimer();
    EXPECT_TRUE(controller->paused);
    gm.ResumeTimer();
    EXPECT_FALSE(controller->paused);
    gm.SwitchPlayer(1, true);
    EXPECT_EQ(controller->switches, (std::vector<std::pair<int, bool>>{{1, true}}));
}

TEST_F(GameManagerTest, WithoutControllerNothingHappens) {
    controller->GetGameObject().SetActive(false);  // tag searches see active objects only
    auto& gm = GameManager::Instance();
    gm.Objectives = 1;
    gm.TaskComplete();
    gm.GameLoose(0);
    gm.PauseTimer();
    // With no controller to reach, TaskComplete gives up before lowering the count, so Objectives
    // stays 1. The three calls account for the three errors expected below.
    EXPECT_EQ(gm.Objectives, 1);
    EXPECT_EQ(gm.GameStatus, "");
    EXPECT_TRUE(controller->checks.empty());
    EXPECT_FALSE(controller->paused);
    EXPECT_EQ(log.Count(LogLevel::Error, "GameController does not exist !"), 3);
}

// A newer world (a background load) does not take the session over; the world of the
// controller that registered does, and once it is gone the session reaches nothing.
TEST_F(GameManagerTest, CallsReachTheWorldOfTheRegisteredController) {
    auto& gm = GameManager::Instance();
    auto other = std::make_unique<engine::World>();
    auto* holder = other->CreateObject("Controller");
    holder->SetTag("GameController");
    auto* newer = holder->AddComponent<FakeController>();  // registers on waking
    // The newer controller registered last, so the first one registers again to take the session
    // back before the task completes.
    gm.Register(*controller);
    gm.TaskComplete();
    EXPECT_EQ(controller->checks, (std::vector<int>{0}));
    EXPECT_TRUE(newer->checks.empty());
    gm.Register(*newer);
    gm.PauseTimer();
    EXPECT_TRUE(newer->paused);
    EXPECT_FALSE(controller->paused);
    // Destroying this world takes its controller along, so newer must not be used afterwards. The
    // first controller is still alive, yet the session does not fall back to it: ResumeTimer logs
    // the error.
    other.reset();
    gm.ResumeTimer();
    EXPECT_EQ(log.Count(LogLevel::Error, "GameController does not exist !"), 1);
}

}  // namespace
