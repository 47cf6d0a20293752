// The main door's way out, played in the house with scripted keys only
// (tests/fixtures/input/MainDoorEscape.txt): the old key into the padlock, the key card into
// its slot, the word typed on the keypad's panel, then the final door; the escape's save is
// checked on disk and the cut-scene scene, not built yet, is asked for and logged.
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/character/FirstPersonController.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/scene/Assets.h"
#include "engine/ui/ScriptInputSource.h"
#include "engine/ui/TouchScreenKeyboard.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/interaction/DetectObjectThroughRayCast.h"
#include "game/locks/InputFieldScript.h"
#include "support/TempDir.h"
#include "support/WorldSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace engine;
using testing_support::Named;

namespace {

constexpr float Dt = 1.0f / 60;

// The middle of an object's solid, where the probe's ray is aimed.
Vec3 Middle(GameObject& o) {
    if (auto* box = o.GetComponent<BoxCollider>()) return o.GetTransform().TransformPoint(box->Center());
    return o.GetTransform().Position();
}

// Stands the player at `feet` (on the hall's floor) with his eye on `aim`.
void StandAndAim(GameObject& player, const Vec3& feet, const Vec3& aim) {
    auto* walker = player.GetComponent<FirstPersonController>();
    player.GetTransform().SetPosition(feet + Vec3(0, 0.85f, 0));
    Transform& eye = walker->camera->GetTransform();
    const Vec3 d = aim - eye.Position();
    player.GetTransform().SetRotation(Math::Euler(Vec3(0, std::atan2(d.x, d.z) * Math::Rad2Deg, 0)));
    eye.SetLocalEulerAngles(Vec3(-std::atan2(d.y, std::hypot(d.x, d.z)) * Math::Rad2Deg, 0, 0));
    walker->look.Init(player.GetTransform(), &eye);
}

// Runs the world on until the script's clock reaches `t`.
void RunUntil(World& world, double t) {
    while (world.GetTime().realTime + 1e-9 < t) world.Tick(Dt);
}

// The gameplay scene of the house at level 2 (no tutorial over the controls), its data in
// a folder of its own, with scripted input.
struct HouseRun {
    explicit HouseRun(std::unique_ptr<InputSource> input) {
        Log::SetConsole(false);
        game::RegisterGameTypes();
        Layers::LoadNames(Assets::Path("settings/layers.json"));
        Application::SetPersistentDataPath(dir.Path());
        GameManager::Instance() = GameManager();
        GameManager::Instance().CurrentLevel = 2;
        TouchScreenKeyboard::CloseAll();
        SaveData::Instance = SaveData();
        world.SetDeterministicLoads(true);
        world.AddSystem(std::make_unique<InputSystem>(std::move(input)));
        world.AddSystem(std::make_unique<UiSystem>(world));
        PhysicsSystem::Of(world);
        world.AddSystem(std::make_unique<NavigationSystem>(world));
        world.AddSystem(std::make_unique<AnimationSystem>());
        world.AddSystem(std::make_unique<AudioSystem>(MakeAudioOutput(true)));
    }
    ~HouseRun() {
        TouchScreenKeyboard::CloseAll();
        Log::SetConsole(true);
    }

    testing_support::TempDir dir;
    World world;
};

TEST(MainDoorEscape, ScriptedKeysOpenTheThreeLocksInOrderAndLeaveThroughTheMainDoor) {
    auto script = std::make_unique<ScriptInputSource>();
    ASSERT_TRUE(script->Load(testing_support::Fixture("input/MainDoorEscape.txt")));
    HouseRun run(std::move(script));
    World& world = run.world;
    // A record that says the car was the way out, so the escape's own writing shows on disk.
    SaveData::Instance.CarEndTrue = true;
    SaveData::Instance.ModeSelected = true;
    ASSERT_TRUE(SaveLoad::SaveProgress());
    ASSERT_TRUE(world.LoadSceneNow("GamePlay"));
    // The word the script types is the only one in force (the scene's list draws among several).
    auto* panel = Named(world, "PasswordPanel")->GetComponent<InputFieldScript>();
    ASSERT_NE(panel, nullptr);
    panel->Password = {"WILLOW"};
    LogCapture log;
    world.Tick(Dt);

    GameObject* player = world.Find("Player_1");
    ASSERT_NE(player, nullptr);
    auto* probe = player->GetComponent<DetectObjectThroughRayCast>();
    ASSERT_NE(probe, nullptr);
    GameObject* padlock = Named(world, "Padlock");
    GameObject* slot = Named(world, "CardSlot");
    GameObject* keypad = Named(world, "Keypad");
    ASSERT_TRUE(padlock && slot && keypad);
    GameObject* key = nullptr;
    GameObject* card = nullptr;
    for (auto& o : world.Objects()) {
        if (!o->IsAlive()) continue;
        if (o->CompareTag("OldLockKey")) key = o.get();
        if (o->CompareTag("Card")) card = o.get();
    }
    ASSERT_TRUE(key && card);

    // Where the player stands for each lock: in the hall, 0.8 m in front of it.
    auto before = [](GameObject& lock) {
        const Vec3 at = lock.GetTransform().Position();
        return Vec3(at.x, 0, at.z + 0.8f);
    };
    // An item is laid ready in the air before his eye (kinematic, it stays there).
    auto layReady = [&](GameObject& item, const Vec3& feet) {
        Transform& t = item.GetTransform();
        if (t.Parent()) t.SetParent(nullptr, true);
        t.SetPosition(feet + Vec3(0, 1.45f, -0.55f));
        StandAndAim(*player, feet, Middle(item));
    };

    const Vec3 atPadlock = before(*padlock);
    layReady(*key, atPadlock);
    RunUntil(world, 0.75);
    ASSERT_TRUE(probe->beingCarried);
    EXPECT_EQ(probe->ValueCheck, 2);
    StandAndAim(*player, atPadlock, Middle(*padlock));
    RunUntil(world, 1.25);
    EXPECT_TRUE(SaveData::Instance.OldLockUnlock);
    EXPECT_FALSE(padlock->ActiveSelf());
    EXPECT_NE(Named(world, "OldLockOpen"), nullptr);

    RunUntil(world, 1.75);
    EXPECT_FALSE(probe->beingCarried);
    const Vec3 atSlot = before(*slot);
    layReady(*card, atSlot);
    RunUntil(world, 2.25);
    ASSERT_TRUE(probe->beingCarried);
    EXPECT_EQ(probe->ValueCheck, 4);
    StandAndAim(*player, atSlot, Middle(*slot));
    RunUntil(world, 2.75);
    EXPECT_TRUE(SaveData::Instance.CardLockUnlock);
    EXPECT_TRUE(Named(world, "LedOk")->ActiveSelf());
    EXPECT_FALSE(Named(world, "FinalDoorOpenButton_1")->ActiveSelf());

    RunUntil(world, 3.25);
    EXPECT_FALSE(probe->beingCarried);
    StandAndAim(*player, before(*keypad), Middle(*keypad));
    RunUntil(world, 3.75);
    EXPECT_TRUE(Named(world, "PasswordPanel")->ActiveSelf());
    EXPECT_TRUE(TouchScreenKeyboard::IsVisible());
    RunUntil(world, 4.25);
    EXPECT_FALSE(Named(world, "PasswordPanel")->ActiveSelf());
    EXPECT_TRUE(SaveData::Instance.PasswordLockUnlock);
    EXPECT_TRUE(Named(world, "FinalDoorOpenButton_1")->ActiveSelf());

    RunUntil(world, 4.75);
    EXPECT_TRUE(Named(world, "EndFadePanel")->ActiveSelf());
    // The escape's record is on disk before the scene changes.
    SaveData::Instance = SaveData();
    SaveLoad::LoadProgress();
    const SaveData& disk = SaveData::Instance;
    EXPECT_FALSE(disk.CarEndTrue);
    EXPECT_FALSE(disk.ModeSelected);
    EXPECT_TRUE(disk.OldLockUnlock);
    EXPECT_TRUE(disk.CardLockUnlock);
    EXPECT_TRUE(disk.PasswordLockUnlock);
    EXPECT_NE(world.SceneBuildIndex(), 3);  // not yet
    RunUntil(world, 5.8);
    EXPECT_EQ(world.SceneName(), "modeling_house 2");  // the film of the ending
}

// The fitted handle shows the bucket's raiser: the bucket comes up the shaft with the key
// card in it, to where the probe reaches it from beside the well.
TEST(WellBucket, ShowingTheRaiserBringsTheBucketAndTheCardUpTheShaft) {
    HouseRun run(nullptr);
    World& world = run.world;
    ASSERT_TRUE(world.LoadSceneNow("GamePlay"));
    world.Tick(Dt);
    GameObject* raiser = Named(world, "BucketRaise");
    GameObject* card = nullptr;
    for (auto& o : world.Objects())
        if (o->IsAlive() && o->CompareTag("Card")) card = o.get();
    ASSERT_TRUE(raiser && card);
    const float down = card->GetTransform().Position().y;
    testing_support::RunFor(world, 1.0, Dt);
    EXPECT_NEAR(card->GetTransform().Position().y, down, 1e-4f);  // stays down until then
    raiser->SetActive(true);
    testing_support::RunFor(world, 4.0, Dt);
    const float up = card->GetTransform().Position().y;
    EXPECT_GT(up, down + 1.5f);
    EXPECT_GT(up, 0.5f);  // above the ground by the well
}

}  // namespace
