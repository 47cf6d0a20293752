// The pistol in the house, headless: the player in a corner of Hagwen's bedroom turns to
// her as she starts her patrol; once the probe rests on her, a shot flashes, spends one of
// the six and sends the scene's "Bullet" from the muzzle, which reaches her and freezes her.
// And the pistol itself, in her wardrobe, comes into sight when the wardrobe's door opens.
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Math.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/Assets.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/enemies/EnemyScript.h"
#include "game/enemies/NoiseSignal.h"
#include "game/interaction/DetectObjectThroughRayCast.h"
#include "game/fixtures/InteractiveObject.h"
#include "game/player/PlayerHealthScript.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;

namespace {

constexpr float kStep = 1.0f / 60.0f;

TEST(HousePistol, AShotAtHagwenInHerBedroomSendsTheBulletThatFreezesHer) {
    Log::SetConsole(false);
    game::RegisterGameTypes();
    Layers::LoadNames(Assets::Path("settings/layers.json"));
    testing_support::TempDir dir;
    Application::SetPersistentDataPath(dir.Path());
    Random::InitState(3);
    noise::Lower();
    GameManager::Instance() = GameManager();
    GameManager::Instance().Initialized = true;
    GameManager::Instance().CurrentLevel = 2;  // a level without the tutorial
    SaveData::Instance = SaveData();
    SaveData::Instance.Modes = "Normal";
    SaveLoad::SaveProgress();
    World world;
    world.SetDeterministicLoads(true);
    world.AddSystem(std::make_unique<InputSystem>(nullptr));
    world.AddSystem(std::make_unique<UiSystem>(world));
    PhysicsSystem::Of(world);
    world.AddSystem(std::make_unique<NavigationSystem>(world));
    world.AddSystem(std::make_unique<AnimationSystem>());
    world.AddSystem(std::make_unique<AudioSystem>(MakeAudioOutput(true)));
    ASSERT_TRUE(world.LoadSceneNow("GamePlay"));
    world.Tick(kStep);

    GameObject* player = world.Find("Player_1");
    GameObject* hagwen = world.Find("Hagwen");
    ASSERT_TRUE(player && hagwen);
    auto* probe = player->GetComponent<DetectObjectThroughRayCast>();
    auto* enemy = hagwen->GetComponent<EnemyScript>();
    ASSERT_TRUE(probe && enemy && probe->MuzzleFlash && probe->BulletSpawnPoint && probe->Bullet);
    ASSERT_FALSE(enemy->StandCheck);

    // In the corner by the window, turned to her each frame until the probe rests on her.
    const Vec3 corner(1.0f, 2.8f + 0.85f, 1.0f);
    auto face = [&] {
        Vec3 to = hagwen->GetTransform().Position() - corner;
        to.y = 0;
        player->GetTransform().SetPositionAndRotation(corner, Math::LookRotation(glm::normalize(to)));
    };
    for (int i = 0; i < 120 && !(probe->RayCastHitEnemyCheck && probe->tempGameObject.Get() == hagwen); ++i) {
        face();
        world.Tick(kStep);
    }
    ASSERT_TRUE(probe->RayCastHitEnemyCheck);
    ASSERT_EQ(probe->tempGameObject.Get(), hagwen);

    probe->FireBulletFunction();
    EXPECT_EQ(probe->Bullets, 5);
    EXPECT_TRUE(probe->MuzzleFlash->ActiveSelf());
    ASSERT_EQ(world.FindGameObjectsWithTag("Bullet").size(), 1u);
    int frames = 0;
    for (; frames < 120 && !enemy->StandCheck; ++frames) {
        face();
        world.Tick(kStep);
    }
    EXPECT_TRUE(enemy->StandCheck);
    EXPECT_LT(frames, 60);  // 12 m/s across the room
    EXPECT_FALSE(probe->MuzzleFlash->ActiveSelf());
    // The bullet froze her, not a catch (her blow stops her too).
    EXPECT_FALSE(player->GetComponent<PlayerHealthScript>()->Dead());
    GameObject* bullet = world.FindGameObjectsWithTag("Bullet")[0];
    EXPECT_LT(Math::Distance(bullet->GetTransform().Position(), hagwen->GetTransform().Position()), 0.5f);

    GameManager::Instance() = GameManager();
    SaveData::Instance = SaveData();
    noise::Lower();
    Log::SetConsole(true);
}

// The pistol lies on the floor of Hagwen's wardrobe: from where a player stands in front of
// it, eye high, it is hidden by the wardrobe's door until that opens (the probe's drawer
// button works it), then in sight and within pick range of the body.
TEST(HousePistol, ThePistolInHagwensWardrobeIsInSightOnceItsDoorIsOpen) {
    game::RegisterGameTypes();
    Layers::LoadNames(Assets::Path("settings/layers.json"));
    testing_support::TempDir dir;
    Application::SetPersistentDataPath(dir.Path());
    World world;
    PhysicsSystem::Of(world);
    world.AddSystem(std::make_unique<AnimationSystem>());
    ASSERT_TRUE(world.LoadSceneNow("GamePlay"));
    world.Tick(kStep);
    GameObject* pistol = nullptr;
    InteractiveObject* door = nullptr;
    for (auto& o : world.Objects()) {
        if (!o->IsAlive()) continue;
        if (o->CompareTag("Pistol")) pistol = o.get();
        if (o->Name() == "DoorL" && o->GetTransform().Parent() &&
            o->GetTransform().Parent()->GetGameObject().GetTransform().Parent()->GetGameObject().Name() == "HagwenWardrobe")
            door = o->GetComponent<InteractiveObject>();
    }
    ASSERT_TRUE(pistol && door);
    const Vec3 at = pistol->GetTransform().Position() + Vec3(0, 0.04f, 0);
    struct Look {
        float x;  // where the body stands, west of the wardrobe
    };
    auto seen = [&](const Look& l) {
        const Vec3 eye(l.x, 2.8f + 0.85f + 0.65f, 3.7f);
        RaycastHit hit;
        return Physics::Raycast(world, eye, glm::normalize(at - eye), hit) && hit.gameObject == pistol;
    };
    const Look looks[] = {{3.4f}, {3.6f}, {3.8f}};
    for (const Look& l : looks) EXPECT_FALSE(seen(l)) << l.x;
    door->PerformAction();
    for (int i = 0; i < 60; ++i) world.Tick(kStep);
    for (const Look& l : looks) {
        EXPECT_TRUE(seen(l)) << l.x;
        const Vec3 body(l.x, 2.8f + 0.85f, 3.7f);
        EXPECT_LE(Math::Distance(body, pistol->GetTransform().Position()), DetectObjectThroughRayCast::PickRange) << l.x;
    }
}

}  // namespace
