// The enemies in the house, headless, in the session's mode: in "Normal" Hagwen patrols the
// way points across the storeys and GrandPa stays away; in "Hard" both patrol; in
// "Practice" neither is there. A plate falling in the kitchen brings her running down from
// her bedroom; seen by her, the player is chased and caught.
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Random.h"
#include "engine/scene/Assets.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/enemies/EnemyScript.h"
#include "game/enemies/NoiseSignal.h"
#include "game/player/PlayerHealthScript.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

using namespace engine;

namespace {

constexpr float kStep = 1.0f / 30.0f;

// The gameplay scene with the runner's systems, level 1 of a session already in `mode`.
class EnemyHouse {
public:
    explicit EnemyHouse(const std::string& mode) {
        Log::SetConsole(false);
        game::RegisterGameTypes();
        Layers::LoadNames(Assets::Path("settings/layers.json"));
        Application::SetPersistentDataPath(dir.Path());
        Random::InitState(3);
        noise::Lower();
        GameManager::Instance() = GameManager();
        GameManager::Instance().Initialized = true;  // the mode chosen in the menus stands
        GameManager::Instance().CurrentLevel = 1;
        SaveData::Instance = SaveData();
        SaveData::Instance.Modes = mode;
        SaveLoad::SaveProgress();  // what the menus left in the save file
        world.SetDeterministicLoads(true);
        world.AddSystem(std::make_unique<InputSystem>(nullptr));
        world.AddSystem(std::make_unique<UiSystem>(world));
        PhysicsSystem::Of(world);
        world.AddSystem(std::make_unique<NavigationSystem>(world));
        world.AddSystem(std::make_unique<AnimationSystem>());
        world.AddSystem(std::make_unique<AudioSystem>(MakeAudioOutput(true)));
        loaded = world.LoadSceneNow("GamePlay");
    }
    ~EnemyHouse() {
        GameManager::Instance() = GameManager();
        SaveData::Instance = SaveData();
        noise::Lower();
        Log::SetConsole(true);
    }
    void Run(double seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kStep)); i < n; ++i) world.Tick(kStep);
    }
    GameObject* Player() const { return world.Find("Player_1"); }
    // The player out in the garden by the well, where nobody patrols.
    void Park() { Player()->GetTransform().SetPosition(Vec3(4.5f, 0.85f, 17.0f)); }
    EnemyScript* Enemy(const char* name) const {
        GameObject* o = world.Find(name);
        return o ? o->GetComponent<EnemyScript>() : nullptr;
    }

    testing_support::TempDir dir;
    World world;
    bool loaded = false;
};

TEST(EnemyHouse, EachModeSendsItsOwnHuntersIntoTheHouse) {
    struct Case {
        const char* mode;
        bool hagwen, grandPa;
    };
    for (const Case& c : {Case{"Practice", false, false}, Case{"Easy", true, false}, Case{"Normal", true, false},
                          Case{"Hard", true, true}}) {
        SCOPED_TRACE(c.mode);
        EnemyHouse house(c.mode);
        ASSERT_TRUE(house.loaded);
        house.Park();
        house.Run(0.5);
        for (const auto& [name, present] : {std::pair{"Hagwen", c.hagwen}, std::pair{"GrandPa", c.grandPa}}) {
            SCOPED_TRACE(name);
            EnemyScript* enemy = house.Enemy(name);  // found only while active
            ASSERT_EQ(enemy != nullptr, present);
            if (!enemy) continue;
            const Vec3 start = enemy->GetTransform().Position();
            house.Run(5);
            EXPECT_GT(glm::distance(enemy->GetTransform().Position(), start), 2.0f);
        }
    }
}

TEST(EnemyHouse, HagwenPatrolsEveryStoreyInNormalMode) {
    EnemyHouse house("Normal");
    ASSERT_TRUE(house.loaded);
    LogCapture log;
    house.Park();
    EnemyScript* hagwen = house.Enemy("Hagwen");
    ASSERT_NE(hagwen, nullptr);
    std::set<int> storeys, goals;
    for (int i = 0; i < 400; ++i) {  // 200 s
        house.Run(0.5);
        const float y = hagwen->GetTransform().Position().y;
        storeys.insert(y < -1.5f ? -1 : y > 2.5f ? 1 : y > -0.2f && y < 0.2f ? 0 : 9);
        goals.insert(hagwen->CurrentWayPoint());
        ASSERT_FALSE(hagwen->FollowPlayerCheck);  // nobody in the house to see
    }
    for (int storey : {-1, 0, 1}) EXPECT_TRUE(storeys.count(storey)) << "storey " << storey;
    EXPECT_GE(goals.size(), 5u);
    for (const auto& line : log.Lines()) EXPECT_EQ(line.level, LogLevel::Info) << line.text;
    EXPECT_TRUE(log.Contains(LogLevel::Info, "dropped trap object"));
    EXPECT_GE(house.world.FindGameObjectsWithTag("TrapHurt").size(), 1u);
}

TEST(EnemyHouse, APlateFallingInTheKitchenBringsHerRunningFromUpstairs) {
    EnemyHouse house("Normal");
    ASSERT_TRUE(house.loaded);
    house.Park();
    house.Run(1);
    EnemyScript* hagwen = house.Enemy("Hagwen");
    ASSERT_NE(hagwen, nullptr);
    ASSERT_GT(hagwen->GetTransform().Position().y, 2.5f);  // she starts upstairs
    // The noise's source is kept on the player's health.
    if (!house.world.FindObjectOfType<PlayerHealthScript>()) house.Player()->AddComponent<PlayerHealthScript>();
    GameObject* plate = house.world.CreateObject("Plate");
    plate->GetTransform().SetPosition(Vec3(2.5f, 0.02f, 6.5f));
    noise::Raise(house.world, *plate);
    house.world.Tick(kStep);
    EXPECT_EQ(hagwen->anim->CurrentStateName(), "Run");
    EXPECT_EQ(hagwen->Agent->speed, hagwen->HardRun);
    double seconds = 0;
    auto near = [&] {
        const Vec3 d = hagwen->GetTransform().Position() - plate->GetTransform().Position();
        return std::abs(d.y) < 0.3f && glm::length(Vec2(d.x, d.z)) < 0.5f;
    };
    for (; seconds < 30 && !near(); seconds += kStep) house.world.Tick(kStep);
    EXPECT_TRUE(near()) << "after " << seconds << " s";
    EXPECT_TRUE(noise::Pending());  // until the plate's own volume meets her
}

TEST(EnemyHouse, APlayerStandingInFrontOfHagwenIsSeenChasedAndCaught) {
    EnemyHouse house("Normal");
    ASSERT_TRUE(house.loaded);
    house.Park();
    house.Run(1);
    EnemyScript* hagwen = house.Enemy("Hagwen");
    ASSERT_NE(hagwen, nullptr);
    // 1.8 m ahead of her in her bedroom (its door is shut), his middle 0.85 m above the floor.
    const Vec3 at = hagwen->GetTransform().Position();
    const Vec3 ahead = hagwen->GetTransform().Forward();
    house.Player()->GetTransform().SetPosition(at + glm::normalize(Vec3(ahead.x, 0, ahead.z)) * 1.8f + Vec3(0, 0.85f, 0));
    house.Run(0.25);
    EXPECT_TRUE(hagwen->FollowPlayerCheck);
    bool struck = false;
    for (int i = 0; i < 150 && !hagwen->StandCheck; ++i) {  // 5 s
        house.world.Tick(kStep);
        struck = struck || hagwen->anim->CurrentStateName() == "Attack";
    }
    EXPECT_TRUE(struck);
    // The attack's end froze her for good.
    EXPECT_TRUE(hagwen->StandCheck);
    EXPECT_FALSE(hagwen->StandTimeDelayCheck);
    // The catch: the death screen, the drink balance one lower, the retry screen after it.
    auto* health = house.Player()->GetComponent<PlayerHealthScript>();
    ASSERT_NE(health, nullptr);
    EXPECT_TRUE(health->Dead());
    EXPECT_TRUE(health->DiePanel->ActiveSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("playerdrink"), -1);
    house.Run(35);
    EXPECT_TRUE(hagwen->StandCheck);
    EXPECT_TRUE(health->RetryPanel->ActiveSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("playerdrink"), -1);  // one catch, one loss
}

}  // namespace
