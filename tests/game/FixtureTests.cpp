// The elevator, the drawers and the small interactor: the stop choice, the stop doors
// (open exactly at the stop, closed once the cabin leaves, left alone when it only passes),
// the ride on the motion step with a crate and a character carried, the restart of the
// wait on arrival, a drawer's and a lid's toggle, and the reticle.
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Carrier.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/render/Camera.h"
#include "game/GameTypes.h"
#include "game/doors/DoorRotationLite.h"
#include "game/fixtures/ElevatorScript.h"
#include "game/fixtures/InteractiveObject.h"
#include "game/fixtures/Interactor.h"
#include "game/fixtures/ReticleController.h"
#include "support/FrameInput.h"
#include "support/TempDir.h"
#include "support/WorldSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace engine;
using testing_support::Named;

namespace {

constexpr float kStep = 1.0f / 50;

// Walks nowhere: gravity only, as the player's controller does when nobody steers.
class Standing : public Component {
public:
    void Update() override { GetComponent<CharacterController>()->Move({0, -4 * Time().deltaTime, 0}); }
};

class FixtureTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        game::RegisterGameTypes();
        Random::InitState(7);
        ASSERT_TRUE(world.LoadSceneNow(testing_support::Fixture("scenes/ElevatorYard.json")));
        elevator = Named(world, "Shaft")->GetComponent<ElevatorScript>();
        cabin = &Named(world, "Cabin")->GetTransform();
    }
    void TearDown() override { Log::SetConsole(true); }
    void Run(float seconds) { testing_support::RunFor(world, seconds, kStep); }
    bool Open(int stop) {
        auto* door = Named(world, "StopDoor" + std::to_string(stop))->GetComponent<DoorRotationLite>();
        return door->Hinge() && std::abs(Math::EulerAngles(door->Hinge()->GetTransform().Rotation()).y) > 89;
    }

    World world;
    ElevatorScript* elevator = nullptr;
    Transform* cabin = nullptr;
};

TEST_F(FixtureTest, TheNextStopIsNeverTheLastOne) {
    world.Tick(kStep);
    for (int previous : {1, 2, 3}) {
        std::set<int> seen;
        for (int draw = 0; draw < 40; ++draw) {
            elevator->PointCheck = previous;
            elevator->StopAllCoroutines();
            elevator->StartCoroutine(elevator->TimeDelay());
            Run(20.1f);
            seen.insert(elevator->PointCheck);
            if (seen.size() == 2) break;
        }
        EXPECT_EQ(seen.count(previous), 0u) << previous;
        EXPECT_EQ(seen.size(), 2u) << previous;
    }
}

TEST_F(FixtureTest, TheCabinAtStopOneOpensItsDoorOnlyAndARideSwapsTheDoors) {
    world.Tick(kStep);
    Run(0.5f);
    EXPECT_TRUE(Open(1));
    EXPECT_FALSE(Open(2));
    EXPECT_FALSE(Open(3));
    EXPECT_FALSE(elevator->firstPointCheck);

    elevator->PointCheck = 3;
    elevator->PerformAction();
    Run(0.5f);
    EXPECT_FALSE(Open(1));  // closed as soon as the cabin left
    EXPECT_FALSE(Open(2));
    Run(2);
    // The ride ends exactly on the stop, so its door swings open; passing stop 2 without
    // resting on it left that door alone.
    EXPECT_EQ(cabin->LocalPosition(), elevator->ThirdPoint);
    EXPECT_TRUE(Open(3));
    EXPECT_FALSE(Open(2));
    EXPECT_TRUE(elevator->secondPointCheck);
}

TEST_F(FixtureTest, ArrivingRestartsTheWaitAndTheCabinRidesOnByItself) {
    world.Tick(kStep);
    elevator->StopAllCoroutines();
    elevator->PointCheck = 2;
    elevator->PerformAction();
    Run(2.5f);
    ASSERT_EQ(cabin->LocalPosition(), elevator->SecondPoint);
    // Only the wait started by the arrival at stop 2 is running: 20 s later the cabin leaves.
    Run(19);
    EXPECT_EQ(cabin->LocalPosition(), elevator->SecondPoint);
    Run(1.5f);
    EXPECT_NE(cabin->LocalPosition(), elevator->SecondPoint);
}

TEST_F(FixtureTest, TheCabinCarriesACrateAndACharacterBothWays) {
    // Under the shaft, beside the cabin: a rider may share the platform's root, not be part of it.
    GameObject* walker = world.CreateObject("Walker", &Named(world, "Shaft")->GetTransform());
    walker->GetTransform().SetPosition({-0.4f, 1.2f, 19.6f});
    auto* body = walker->AddComponent<CharacterController>();
    body->SetRadius(0.3f);
    body->SetHeight(1.8f);
    walker->AddComponent<Standing>();
    GameObject* crate = Named(world, "Crate");
    Run(1);
    auto* carrier = Named(world, "Riders")->GetComponent<Carrier>();
    ASSERT_EQ(carrier->Riders(), std::vector<GameObject*>{walker});
    const float walkerOnFloor = walker->GetTransform().Position().y;
    const float crateOnFloor = crate->GetTransform().Position().y;

    for (int stop : {3, 1}) {
        elevator->StopAllCoroutines();
        elevator->PointCheck = stop;
        elevator->PerformAction();
        float lowest = 1e9f;
        for (int step = 0; step < 150; ++step) {
            world.Tick(kStep);
            // Never more than a step's ride below where it stood on the floor.
            const float rel = walker->GetTransform().Position().y - cabin->Position().y;
            lowest = std::min(lowest, rel);
        }
        EXPECT_GT(lowest, walkerOnFloor - 0.15f) << stop;
        EXPECT_NEAR(walker->GetTransform().Position().y - cabin->Position().y, walkerOnFloor, 0.05f) << stop;
        EXPECT_NEAR(crate->GetTransform().Position().y - cabin->Position().y, crateOnFloor, 0.05f) << stop;
    }
}

TEST_F(FixtureTest, TwoUsesOpenThenCloseADrawerAndALid) {
    world.Tick(kStep);
    auto* drawer = Named(world, "Drawer")->GetComponent<InteractiveObject>();
    auto* lid = Named(world, "Lid")->GetComponent<InteractiveObject>();
    for (InteractiveObject* thing : {drawer, lid}) {
        thing->PerformAction();
        EXPECT_EQ(fixtures::Arg(thing->motionArgs, "position", Vec3(9)), thing->openPosition);
        EXPECT_EQ(fixtures::Arg(thing->motionArgs, "rotation", Vec3(9)), thing->openPosition);
        EXPECT_TRUE(thing->isOpen);
    }
    Run(0.6f);
    EXPECT_EQ(drawer->GetTransform().LocalPosition(), drawer->openPosition);
    EXPECT_GT(std::abs(glm::dot(lid->GetTransform().LocalRotation(), Math::Euler(lid->openPosition))), 0.99999f);
    for (InteractiveObject* thing : {drawer, lid}) {
        thing->PerformAction();
        EXPECT_EQ(fixtures::Arg(thing->motionArgs, "position", Vec3(9)), thing->closedPosition);
        EXPECT_FALSE(thing->isOpen);
        EXPECT_TRUE(fixtures::Arg(thing->motionArgs, "islocal", false));
    }
    Run(0.6f);
    EXPECT_EQ(drawer->GetTransform().LocalPosition(), drawer->closedPosition);
    EXPECT_GT(std::abs(glm::dot(lid->GetTransform().LocalRotation(), Quat(1, 0, 0, 0))), 0.99999f);
}

TEST_F(FixtureTest, TheReticleFollowsTheRayAndTheKeyUsesWhatItRestsOn) {
    auto* input = world.AddSystem(std::make_unique<InputSystem>(std::make_unique<testing_support::FrameInput>()));
    GameObject* defaultIcon = world.CreateObject("DefaultIcon");
    GameObject* interactIcon = world.CreateObject("InteractIcon");
    world.CreateObject("Reticle")->AddComponent<ReticleController>();
    GameObject* eye = world.CreateObject("Eye");
    eye->AddComponent<Camera>();
    eye->GetTransform().SetPosition({5, 0.7f, -1.5f});  // facing the drawer
    auto* user = eye->AddComponent<Interactor>();
    auto* drawer = Named(world, "Drawer")->GetComponent<InteractiveObject>();
    auto press = [&](bool down) {
        auto source = std::make_unique<testing_support::FrameInput>();
        source->next = [down](InputState& s) { s.SetKey(Key::E, down); };
        input->SetSource(std::move(source));
    };
    world.Tick(kStep);
    EXPECT_EQ(user->interactiveObject.Get(), drawer);
    EXPECT_TRUE(interactIcon->ActiveSelf());
    EXPECT_FALSE(defaultIcon->ActiveSelf());
    press(true);
    world.Tick(kStep);
    EXPECT_TRUE(drawer->isOpen);
    press(false);
    world.Tick(kStep);

    eye->GetTransform().SetEulerAngles({0, 180, 0});
    press(true);
    world.Tick(kStep);
    EXPECT_EQ(user->interactiveObject.Get(), nullptr);
    EXPECT_FALSE(interactIcon->ActiveSelf());
    EXPECT_TRUE(defaultIcon->ActiveSelf());
    EXPECT_TRUE(drawer->isOpen);
}

}  // namespace
