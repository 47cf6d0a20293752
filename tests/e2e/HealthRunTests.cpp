// The player's health in the house, headless, in Normal mode: the player who steps into the
// cellar pit's "Die" volume gets the death screen, Hagwen stands frozen, the retry screen
// follows 5 s later, its Retry button starts the level over, and the new level's bar shows
// the death (0.9) from the balance kept in the preferences. A death after the level is lost
// leaves the failure dialog's Retry within reach.
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/Assets.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/core/GameController.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/enemies/EnemyScript.h"
#include "game/frontend/Counnter.h"
#include "game/player/PlayerHealthScript.h"
#include "support/FrameInput.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

constexpr float Frame = 1.0f / 60;

// The gameplay scene in Normal mode with the runner's systems, on a fresh data folder whose
// run began just now.
class HealthRun : public testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        game::RegisterGameTypes();
        Layers::LoadNames(Assets::Path("settings/layers.json"));
        ASSERT_TRUE(Application::SetPersistentDataPath(dir.Path()));
        PlayerPrefs::Store().Open(dir.File("prefs.json"));
        GameManager::Instance() = GameManager();
        SaveData::Instance = SaveData();
        SaveData::Instance.Modes = "Normal";
        SaveLoad::SaveProgress();
        PlayerPrefs::SetString("lastsavedate1", Counnter::Encode(DateTime::Now()));
    }
    void TearDown() override {
        PlayerPrefs::Store().Open("");
        GameManager::Instance() = GameManager();
        Log::SetConsole(true);
    }
    void Load() {
        world.SetDeterministicLoads(true);
        auto source = std::make_unique<testing_support::FrameInput>();
        input = source.get();
        world.AddSystem(std::make_unique<InputSystem>(std::move(source)));
        ui = world.AddSystem(std::make_unique<UiSystem>(world));
        PhysicsSystem::Of(world);
        world.AddSystem(std::make_unique<NavigationSystem>(world));
        world.AddSystem(std::make_unique<AnimationSystem>());
        world.AddSystem(std::make_unique<AudioSystem>(MakeAudioOutput(true)));
        ASSERT_TRUE(world.LoadSceneNow("GamePlay"));
        tick(0.5f);
    }
    void tick(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / Frame + 0.5f); ++i) world.Tick(Frame);
    }
    // Over the pit's mouth in the cellar storeroom: the body falls into its volume.
    void IntoThePit() {
        world.Find("Player_1")->GetTransform().SetPosition(Vec3(7.3f, -1.9f, 9.2f));
    }
    // A mouse press and release at the middle of the object, through the UI's hit test.
    void PressAt(const std::string& name) {
        Vec2 at(-1, -1);
        for (const UiElement& e : ui->Layout())
            if (e.object && e.object->Name() == name) at = e.rect.Center();
        ASSERT_GE(at.x, 0) << name << " is not on screen";
        input->next = [at](InputState& s) {
            s.SetPointer(at);
            s.SetMouseButton(0, true);
        };
        world.Tick(Frame);
        input->next = [](InputState& s) { s.SetMouseButton(0, false); };
        world.Tick(Frame);
    }

    testing_support::TempDir dir;
    World world;
    testing_support::FrameInput* input = nullptr;
    UiSystem* ui = nullptr;
    LogCapture log;
};

TEST_F(HealthRun, ThePitKillsTheRetryScreenFollowsAndRetryStartsOverWithTheDeathCounted) {
    Load();

    GameObject* player = world.Find("Player_1");
    ASSERT_NE(player, nullptr);
    auto* health = player->GetComponent<PlayerHealthScript>();
    ASSERT_NE(health, nullptr);
    EXPECT_FLOAT_EQ(health->Health(), 1);
    GameObject* hagwen = world.Find("Hagwen");
    ASSERT_NE(hagwen, nullptr);
    ASSERT_TRUE(hagwen->ActiveInHierarchy());
    GameObject* diePanel = health->DiePanel.Get();
    GameObject* retryPanel = health->RetryPanel.Get();
    ASSERT_NE(diePanel, nullptr);
    ASSERT_NE(retryPanel, nullptr);
    EXPECT_FALSE(diePanel->ActiveSelf());
    EXPECT_FALSE(retryPanel->ActiveSelf());

    // The enemy controller a scene-wide search finds first is the one the pit freezes.
    if (!world.FindObjectOfType<EnemyScript>()) hagwen->AddComponent<EnemyScript>();
    auto* enemy = world.FindObjectOfType<EnemyScript>();
    ASSERT_NE(enemy, nullptr);

    IntoThePit();
    tick(0.3f);
    EXPECT_TRUE(health->Dead());
    EXPECT_TRUE(diePanel->ActiveSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("playerdrink"), -1);
    EXPECT_TRUE(enemy->StandCheck);
    EXPECT_FALSE(enemy->StandTimeDelayCheck);
    EXPECT_FLOAT_EQ(health->Health(), 0.9f);

    tick(4.5f);
    EXPECT_FALSE(retryPanel->ActiveSelf());
    tick(0.5f);
    EXPECT_FALSE(diePanel->ActiveSelf());
    ASSERT_TRUE(retryPanel->ActiveSelf());
    EXPECT_EQ(GameManager::Instance().GameStatus, "");  // a death with health left is no lost level

    PressAt("RetryButton");
    tick(0.5f);  // the scene loads again at the end of the frame and starts afresh
    player = world.Find("Player_1");
    ASSERT_NE(player, nullptr);
    health = player->GetComponent<PlayerHealthScript>();
    ASSERT_NE(health, nullptr);
    EXPECT_FALSE(health->Dead());
    EXPECT_FALSE(health->DiePanel->ActiveSelf());
    EXPECT_FALSE(health->RetryPanel->ActiveSelf());
    EXPECT_FLOAT_EQ(health->Health(), 0.9f);
    EXPECT_EQ(PlayerPrefs::GetInt("playerdrink"), -1);
    for (const LogLine& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

// The level clock runs out, and in the failure dialog's delay the player dies: the game
// freezes behind the dialog with the death screen still up, and the dialog's Retry must
// still take a press.
TEST_F(HealthRun, ADeathAfterTheLossLeavesTheFailureDialogsRetryPressable) {
    Load();
    auto* controller = world.FindObjectOfType<GameController>();
    ASSERT_NE(controller, nullptr);
    GameManager::Instance().GameLoose(0);
    tick(1);
    IntoThePit();
    tick(7);
    auto* health = world.Find("Player_1")->GetComponent<PlayerHealthScript>();
    EXPECT_TRUE(health->Dead());
    EXPECT_EQ(world.GetTime().timeScale, 0);
    EXPECT_TRUE(health->DiePanel->ActiveSelf());  // its 5 s stand still with the game
    ASSERT_TRUE(controller->Game_Elements.LevelFailed->ActiveSelf());

    PressAt("FailedRetryButton");
    tick(0.5f);
    controller = world.FindObjectOfType<GameController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(world.GetTime().timeScale, 1);
    EXPECT_FALSE(controller->Game_Elements.LevelFailed->ActiveSelf());
    health = world.Find("Player_1")->GetComponent<PlayerHealthScript>();
    EXPECT_FALSE(health->Dead());
    EXPECT_FLOAT_EQ(health->Health(), 0.9f);
}

}  // namespace
