// The player's health in the house, headless, in Normal mode: the player who steps into the
// cellar pit's "Die" volume gets the death screen, Hagwen stands frozen, the retry screen
// follows 5 s later, its Retry button starts the level over, and the new level's bar shows
// the death (0.9) from the balance kept in the preferences.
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
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/enemies/EnemyScript.h"
#include "game/frontend/Counnter.h"
#include "game/player/PlayerHealthScript.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

constexpr float Frame = 1.0f / 60;

TEST(HealthRun, ThePitKillsTheRetryScreenFollowsAndRetryStartsOverWithTheDeathCounted) {
    Log::SetConsole(false);
    game::RegisterGameTypes();
    Layers::LoadNames(Assets::Path("settings/layers.json"));
    testing_support::TempDir dir;
    ASSERT_TRUE(Application::SetPersistentDataPath(dir.Path()));
    PlayerPrefs::Store().Open(dir.File("prefs.json"));
    GameManager::Instance() = GameManager();
    SaveData::Instance = SaveData();
    SaveData::Instance.Modes = "Normal";
    SaveLoad::SaveProgress();
    PlayerPrefs::SetString("lastsavedate1", Counnter::Encode(DateTime::Now()));  // a run that began just now
    LogCapture log;

    World world;
    world.SetDeterministicLoads(true);
    world.AddSystem(std::make_unique<InputSystem>());
    world.AddSystem(std::make_unique<UiSystem>(world));
    PhysicsSystem::Of(world);
    world.AddSystem(std::make_unique<NavigationSystem>(world));
    world.AddSystem(std::make_unique<AnimationSystem>());
    world.AddSystem(std::make_unique<AudioSystem>(MakeAudioOutput(true)));
    ASSERT_TRUE(world.LoadSceneNow("GamePlay"));
    auto tick = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / Frame + 0.5f); ++i) world.Tick(Frame);
    };
    tick(0.5f);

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

    // Over the pit's mouth in the cellar storeroom: the body falls into its volume.
    player->GetTransform().SetPosition(Vec3(7.3f, -1.9f, 9.2f));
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

    GameObject* retry = world.Find("RetryButton");
    ASSERT_NE(retry, nullptr);
    ASSERT_TRUE(Ui::Click(*retry));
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
    EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
    PlayerPrefs::Store().Open("");
    Log::SetConsole(true);
}

}  // namespace
