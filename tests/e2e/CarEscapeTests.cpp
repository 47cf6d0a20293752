// The escape by car in the house, loaded headless: scripted clicks
// (tests/fixtures/input/CarEscape.txt) fit the garage's battery, fill the tank from the fuel
// can, take the car key from the attic, and turn it in the driver's seat; the car drives
// out of its place into the solid "End" wall across the garage door, the screen fades and
// the escape is on disk before the cut-scene scene is asked for.
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/character/FirstPersonController.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/scene/Assets.h"
#include "engine/ui/ScriptInputSource.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/car/CarMovingScript.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/interaction/DetectObjectThroughRayCast.h"
#include "RunSupport.h"
#include "support/TempDir.h"
#include "support/WorldSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace engine;
using testing_support::Named;

namespace {

constexpr float Dt = 1.0f / 60;

class CarEscape : public testing::Test {
protected:
    void SetUp() override {
        game::RegisterGameTypes();
        Layers::LoadNames(Assets::Path("settings/layers.json"));
        Application::SetPersistentDataPath(dir.Path());
        GameManager::Instance() = GameManager();
        SaveData::Instance = SaveData();
        GameManager::Instance().CurrentLevel = 2;  // a level without the tutorial over the controls
        auto script = std::make_unique<ScriptInputSource>();
        ASSERT_TRUE(script->Load(testing_support::Fixture("input/CarEscape.txt")));
        world.SetDeterministicLoads(true);
        world.AddSystem(std::make_unique<InputSystem>(std::move(script)));
        world.AddSystem(std::make_unique<UiSystem>(world));
        PhysicsSystem::Of(world);
        world.AddSystem(std::make_unique<AnimationSystem>());
        world.AddSystem(std::make_unique<AudioSystem>(MakeAudioOutput(true)));
        ASSERT_TRUE(world.LoadSceneNow("GamePlay"));
        world.Tick(Dt);
        player = world.Find("Player_1");
        ASSERT_NE(player, nullptr);
        probe = player->GetComponent<DetectObjectThroughRayCast>();
        controller = player->GetComponent<FirstPersonController>();
        ASSERT_NE(probe, nullptr);
        ASSERT_NE(controller, nullptr);
    }

    // Ticks until `time` seconds since the start.
    void RunUntil(double time) {
        while (world.GetTime().realTime + Dt / 2 < time) world.Tick(Dt);
    }

    // Stands the body at `at` (plan metres, the body's centre) with the eye on the middle of
    // `target`'s collider.
    void StandAndLookAt(Vec3 at, const GameObject& target) {
        player->GetTransform().SetPositionAndRotation(at, Quat(1, 0, 0, 0));
        world.Tick(Dt);
        const auto* box = target.GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr) << target.Name();
        const Vec3 aim = target.GetTransform().TransformPoint(box->Center());
        Transform& eye = controller->camera->GetTransform();
        const Vec3 d = aim - eye.Position();
        player->GetTransform().SetRotation(Math::Euler(Vec3(0, std::atan2(d.x, d.z) * Math::Rad2Deg, 0)));
        eye.SetLocalEulerAngles(Vec3(-std::atan2(d.y, std::hypot(d.x, d.z)) * Math::Rad2Deg, 0, 0));
        controller->look.Init(player->GetTransform(), &eye);
    }

    // The object at a path of names from a top-level object ("House/Garage/End").
    GameObject* Part(const std::string& path) {
        GameObject* at = nullptr;
        for (std::size_t from = 0; from <= path.size();) {
            const std::size_t to = std::min(path.find('/', from), path.size());
            const std::string name = path.substr(from, to - from);
            GameObject* next = nullptr;
            if (!at) {
                for (auto& o : world.Objects())
                    if (o->IsAlive() && !o->GetTransform().Parent() && o->Name() == name) next = o.get();
            } else {
                for (Transform* c : at->GetTransform().Children())
                    if (c->GetGameObject().Name() == name) next = &c->GetGameObject();
            }
            at = next;
            if (!at) break;
            from = to + 1;
        }
        EXPECT_NE(at, nullptr) << path;
        return at;
    }

    testing_support::TempDir dir;
    World world;
    GameObject* player = nullptr;
    DetectObjectThroughRayCast* probe = nullptr;
    FirstPersonController* controller = nullptr;
};

TEST_F(CarEscape, BatteryFuelAndKeyDriveTheCarIntoTheEndWallAndTheEscapeIsSavedBeforeTheCutScene) {
    LogCapture log;
    GameObject* battery = Part("Items/Battery/Battery");
    GameObject* fuelCan = Part("Items/FuelCan/FuelCan");
    GameObject* carKey = Part("House/Attic/CarKey/CarKey");
    GameObject* body = Part("House/Garage/Car/Car");
    GameObject* bonnet = Part("House/Garage/Car/Car/Bonnet");
    GameObject* engineBay = Part("House/Garage/Car/Car/EngineBay");
    GameObject* fuelCap = Part("House/Garage/Car/Car/FuelCap");
    GameObject* driverDoor = Part("House/Garage/Car/Car/DriverDoor");
    GameObject* end = Part("House/Garage/End");
    ASSERT_FALSE(HasFailure());
    const Vec3 parked = body->GetTransform().Position();

    RunUntil(0.5);
    StandAndLookAt({16.2f, 0.85f, 6.3f}, *battery);
    RunUntil(1.5);
    ASSERT_TRUE(probe->beingCarried);
    EXPECT_EQ(probe->ValueCheck, 6);

    StandAndLookAt({17.0f, 0.85f, 1.05f}, *bonnet);
    RunUntil(3.0);  // the front swings open
    StandAndLookAt({17.0f, 0.85f, 1.05f}, *engineBay);
    RunUntil(4.0);
    EXPECT_TRUE(SaveData::Instance.BatteryPlace);
    EXPECT_TRUE(Named(world, "BatteryFixed")->ActiveInHierarchy());
    EXPECT_FALSE(battery->ActiveSelf());
    EXPECT_TRUE(probe->ObjectInHandCheck);
    EXPECT_FALSE(probe->beingCarried);

    StandAndLookAt({18.5f, 0.85f, 5.4f}, *fuelCan);
    RunUntil(5.0);
    ASSERT_TRUE(probe->beingCarried);
    EXPECT_EQ(probe->ValueCheck, 7);
    StandAndLookAt({18.6f, 0.85f, 5.3f}, *fuelCap);
    RunUntil(6.0);
    GameObject* panel = Named(world, "FuelFillPanel_1");
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_FALSE(Named(world, "FillButton_1")->ActiveSelf());  // the bar is still filling
    RunUntil(8.5);
    EXPECT_TRUE(SaveData::Instance.FuelEnter);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_FALSE(fuelCan->ActiveSelf());

    // The key lies behind the attic fan's guard, which goes when the wire is cut with the
    // cutter: that belongs to the locks' part of the run, so the guard is taken away here.
    Part("House/Attic/AtticFan/Fan")->GetComponent<BoxCollider>()->SetEnabled(false);
    const Vec3 key = carKey->GetTransform().Position();
    StandAndLookAt({5.2f, key.y + 0.82f, 1.2f}, *carKey);
    RunUntil(9.5);
    ASSERT_TRUE(probe->beingCarried);
    EXPECT_EQ(probe->ValueCheck, 8);

    StandAndLookAt({15.4f, 0.85f, 3.05f}, *driverDoor);
    RunUntil(10.3);
    EXPECT_TRUE(Named(world, "DriverCamera")->ActiveSelf());
    EXPECT_EQ(Named(world, "WalkPad_1")->GetComponent<Image>()->color.a, 0);
    RunUntil(10.5 + Dt);
    EXPECT_EQ(probe->WhatINeed->text, "Cong.... Finally, You Leave this House!...");
    EXPECT_FALSE(Named(world, "Hagwen")->ActiveSelf());
    EXPECT_FALSE(Named(world, "GrandPa")->ActiveSelf());

    auto* car = body->GetComponent<CarMovingScript>();
    ASSERT_NE(car, nullptr);
    for (int frame = 0; frame < 5 * 60 && car->z != 0; ++frame) world.Tick(Dt);
    EXPECT_EQ(car->z, 0) << "the car never reached the End wall";
    EXPECT_TRUE(Named(world, "EndFadePanel")->ActiveSelf());
    // It drove off its place and stopped at the wall, not through it: the front of its
    // body's box (2.25 m ahead of its centre) at the wall's near face.
    const Vec3 stopped = body->GetTransform().Position();
    EXPECT_LT(stopped.z, parked.z - 1.0f);
    EXPECT_NEAR(stopped.z - 2.25f, end->GetTransform().Position().z + 0.15f, 0.1f);

    // The escape is on disk at once, before the cut-scene scene is asked for.
    const Json saved = e2e::ReadJson(SaveLoad::GetSavePath());
    EXPECT_TRUE(saved.at("CarEndTrue").get<bool>());
    EXPECT_FALSE(saved.at("ModeSelected").get<bool>());
    EXPECT_TRUE(saved.at("BatteryPlace").get<bool>());
    EXPECT_TRUE(saved.at("FuelEnter").get<bool>());
    EXPECT_NE(world.SceneBuildIndex(), 3);  // not yet
    testing_support::RunFor(world, 2.2, Dt);
    EXPECT_EQ(world.SceneName(), "modeling_house 2");  // the film of the ending
}

}  // namespace
