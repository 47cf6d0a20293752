// The car escape on small fixtures: the lock button's car cases with the right item, the
// wrong one and an empty hand; the fuel bar filling and stopping; the driver's seat; the
// car key before and after the parts; and a car driving into a solid "End" wall.
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "engine/ui/Graphics.h"
#include "game/car/CarMovingScript.h"
#include "game/car/FuelFillBarScript.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/interaction/DetectObjectThroughRayCast.h"
#include "support/GameDataTest.h"
#include "support/WorldSteps.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

using namespace engine;
using D = DetectObjectThroughRayCast;

namespace {

constexpr float Dt = 1.0f / 60;

// The save file as it is on disk.
nlohmann::json SavedFile() {
    // With exceptions turned off, a missing or malformed file gives a discarded JSON value instead
    // of a parse error thrown from here.
    std::ifstream in(SaveLoad::GetSavePath());
    return nlohmann::json::parse(in, nullptr, false);
}

// A controller with the car's objects as plain ones, and an item in hand or not.
class CarFixture : public testing_support::GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        Build();
    }

    // A fresh world and a fresh save for each case of a table.
    void Build() {
        // The file, the SaveData object and the static probe reference all outlive a World, so a
        // new world alone would not separate one table case from the next.
        SaveLoad::DeleteProgress();
        SaveData::Instance = SaveData();
        D::instance = nullptr;
        worldHolder = std::make_unique<World>();
        World& world = *worldHolder;
        GameObject* body = world.CreateObject("Body");
        GameObject* eye = world.CreateObject("Eye", &body->GetTransform());
        probe = body->AddComponent<D>();
        probe->cam = eye->AddComponent<Camera>();
        // Takes a pointer to a member of the probe, so one call both creates the object and wires
        // it. The name has to match what Active is later asked for.
        auto object = [&](Ref<GameObject> D::*field, const char* name, bool active) {
            GameObject* o = world.CreateObject(name);
            o->SetActive(active);
            probe->*field = o;
        };
        // The starting states are mostly the reverse of what a successful action leaves behind, so
        // a function that does nothing cannot pass those checks.
        object(&D::BatteryFixed, "BatteryFixed", false);
        object(&D::FuelFillPanel, "FuelFillPanel", false);
        object(&D::InnerCamera, "InnerCamera", false);
        object(&D::EnterButton, "EnterButton", true);
        object(&D::OutButton, "OutButton", false);
        object(&D::EnterKeyButton, "EnterKeyButton", false);
        object(&D::Hagwen, "Hagwen", true);
        object(&D::Grandpa, "Grandpa", true);
        stick = world.CreateObject("Joystick")->AddComponent<Image>();
        // Three different channels and an alpha that is neither 0 nor 1 let the seat test tell
        // which parts of the colour were changed.
        stick->color = {0.2f, 0.4f, 0.6f, 0.25f};
        probe->JoystickImage = stick;
        probe->ObjectName = world.CreateObject("ObjectName")->AddComponent<Text>();
        probe->WhatINeed = world.CreateObject("WhatINeed")->AddComponent<Text>();
        // The hand is a child of the eye. A carried item becomes a child of the hand in turn, and
        // the lock button test checks for that parent.
        anchor = world.CreateObject("Hand", &eye->GetTransform());
        anchor->GetTransform().SetLocalPosition({0.3f, -0.2f, 0.5f});
        probe->PickObjectLocation = anchor;
        car = world.CreateObject("Car")->AddComponent<CarMovingScript>();
        world.Tick(Dt);
        // Components have run for a frame by now and may have written to the save data, so it is
        // put back to defaults before the test body starts.
        SaveData::Instance = SaveData();
    }

    // Picks up an item with that item code lying straight ahead, as the pick button does;
    // code 0 leaves the hand empty.
    GameObject* Carry(int code) {
        // Callers that go through a table must expect null for the empty-hand row.
        if (code == 0) return nullptr;
        World& world = *worldHolder;
        GameObject* item = world.CreateObject("Item");
        // Item codes start at 1 while the tag table starts at 0, so the battery, code 6, takes
        // ItemTags[5].
        item->SetTag(std::string(D::ItemTags[code - 1]));
        // The eye sits at the origin looking down +Z, so the item's centre is one unit ahead and
        // the near face of its 0.2 box is at 0.9.
        item->GetTransform().SetPosition({0, 0, 1.0f});
        item->AddComponent<BoxCollider>()->SetSize({0.2f, 0.2f, 0.2f});
        // Kinematic, so the item does not fall out of line before it is picked.
        item->AddComponent<Rigidbody>()->isKinematic = true;
        // The item has to exist for a frame before the pick, and another frame passes before the
        // hand's state is checked.
        world.Tick(Dt);
        probe->PickObjectFunction();
        world.Tick(Dt);
        EXPECT_TRUE(probe->beingCarried);
        EXPECT_EQ(probe->ValueCheck, code);
        return item;
    }

    // Reads the object's own flag, whatever its parents' state, and relies on the lookup finding
    // inactive objects too. The name must exist, since the result is dereferenced unchecked.
    bool Active(const char* name) const { return testing_support::Named(*worldHolder, name)->ActiveSelf(); }

    // Owns everything the raw pointers below refer to. Build replaces the world and then sets all
    // of them again, so a pointer a test kept from before Build is dangling.
    std::unique_ptr<World> worldHolder;
    D* probe = nullptr;
    GameObject* anchor = nullptr;
    Image* stick = nullptr;
    CarMovingScript* car = nullptr;
};

// ------------------------------------------------------------------ the lock button

TEST_F(CarFixture, TheLockButtonFitsTheBatteryAndOpensTheFuelPanelOnlyForTheirOwnItems) {
    struct Case {
        const char* what;
        int code;           // the item in hand, 0 for none
        bool batteryFitted;  // shown in the engine, saved, hand emptied
        bool fuelPanel;
    };
    // Only two rows change anything. Neighbouring codes 5 and 8 check that the button asks for the
    // exact item and not just for something in hand.
    const Case cases[] = {
        {"battery", 6, true, false},   {"fuel can", 7, false, true}, {"empty hand", 0, false, false},
        {"cutter", 5, false, false},   {"car key", 8, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilt for each row, because a fitted battery would otherwise stay visible and saved in
        // the rows after it.
        Build();
        GameObject* item = Carry(c.code);
        probe->LocksFunction();
        // One expectation is checked in three places: the scene, the save data in memory and the
        // file. The file must be written by the button itself, as nothing else here saves after
        // it.
        EXPECT_EQ(Active("BatteryFixed"), c.batteryFitted);
        EXPECT_EQ(SaveData::Instance.BatteryPlace, c.batteryFitted);
        EXPECT_EQ(SavedFile().value("BatteryPlace", false), c.batteryFitted);
        EXPECT_EQ(Active("FuelFillPanel"), c.fuelPanel);
        // Opening the panel is not filling the tank. This flag changes only in FillFuelFunction,
        // which the next test calls.
        EXPECT_FALSE(SaveData::Instance.FuelEnter);
        if (c.batteryFitted) {
            // Used up: hidden, off the hand, at the place it was held.
            EXPECT_FALSE(item->ActiveSelf());
            EXPECT_EQ(item->GetTransform().Parent(), nullptr);
            EXPECT_EQ(probe->ValueCheck, 0);
            // After use this flag is true while beingCarried is false, so despite its name it does
            // not mean that an item is held.
            EXPECT_TRUE(probe->ObjectInHandCheck);
            EXPECT_FALSE(probe->beingCarried);
            EXPECT_EQ(probe->ObjectName->text, "");
        } else if (item) {
            // This branch also covers the fuel can: the panel opens, but the can is kept until the
            // tank is filled.
            EXPECT_TRUE(item->ActiveSelf());  // still in hand
            EXPECT_EQ(item->GetTransform().Parent(), &anchor->GetTransform());
            EXPECT_TRUE(probe->beingCarried);
            EXPECT_EQ(probe->ValueCheck, c.code);
        }
    }
}

// Filling takes two steps: the lock button opens the panel with the can in hand, then
// FillFuelFunction uses up that same can. The hand must end as it does after fitting the battery.
TEST_F(CarFixture, FillingTheTankUsesTheCanUpSavesAndClosesThePanel) {
    GameObject* can = Carry(7);
    probe->LocksFunction();
    // Fatal on purpose, since the checks below mean nothing if the panel never opened.
    ASSERT_TRUE(Active("FuelFillPanel"));
    probe->FillFuelFunction();
    EXPECT_TRUE(SaveData::Instance.FuelEnter);
    EXPECT_TRUE(SavedFile().value("FuelEnter", false));
    EXPECT_FALSE(Active("FuelFillPanel"));
    EXPECT_FALSE(can->ActiveSelf());
    EXPECT_EQ(can->GetTransform().Parent(), nullptr);
    EXPECT_EQ(probe->ValueCheck, 0);
    EXPECT_TRUE(probe->ObjectInHandCheck);
    EXPECT_FALSE(probe->beingCarried);
}

// ------------------------------------------------------------------ the fuel bar

TEST_F(CarFixture, TheFuelBarFillsInTwoSecondsThenShowsTheButtonAndNeverEmpties) {
    World& world = *worldHolder;
    GameObject* panel = world.CreateObject("Panel");
    auto* bar = world.CreateObject("Bar", &panel->GetTransform())->AddComponent<Image>();
    bar->SetFillAmount(0);
    GameObject* button = world.CreateObject("FillButton", &panel->GetTransform());
    button->SetActive(false);
    auto* script = panel->AddComponent<FuelFillBarScript>();
    script->BarImage = bar;
    script->FillButton = button;
    panel->SetActive(false);
    // A full second is long enough to half fill the bar, so a timer that ran while hidden would
    // show clearly.
    testing_support::RunFor(world, 1.0, Dt);
    EXPECT_EQ(bar->FillAmount(), 0);  // nothing while the panel is hidden

    panel->SetActive(true);
    struct Step {
        double after;  // seconds since the panel opened
        float fillAtLeast, fillAtMost;
        bool button;
    };
    // The bar gains half its length per second: 0.5 s gives 0.25 and 1.9 s gives 0.95. The margin
    // of 0.02 is 0.04 s, a little over two frames. The last two rows check that it stops at
    // exactly 1.
    const Step steps[] = {{0.5, 0.23f, 0.27f, false}, {1.0, 0.48f, 0.52f, false}, {1.9, 0.93f, 0.97f, false},
                          {2.1, 1.0f, 1.0f, true},    {4.0, 1.0f, 1.0f, true}};
    double at = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.after);
        // The table holds times since opening, so only the difference is run: the second row runs
        // 1.0 - 0.5 = 0.5 s.
        testing_support::RunFor(world, s.after - at, Dt);
        at = s.after;
        EXPECT_GE(bar->FillAmount(), s.fillAtLeast);
        EXPECT_LE(bar->FillAmount(), s.fillAtMost);
        EXPECT_EQ(button->ActiveSelf(), s.button);
    }
    panel->SetActive(false);
    panel->SetActive(true);
    // A single frame from empty would give only about 0.008, so a full bar here shows that closing
    // the panel did not reset it.
    world.Tick(Dt);
    EXPECT_EQ(bar->FillAmount(), 1.0f);  // opened again: full at once
    EXPECT_TRUE(button->ActiveSelf());
}

// ------------------------------------------------------------------ the driver's seat

TEST_F(CarFixture, SittingInHidesTheJoystickAndGettingOutBringsItBackInItsColour) {
    probe->EnterCarFunction();
    EXPECT_TRUE(Active("InnerCamera"));
    EXPECT_TRUE(Active("EnterKeyButton"));
    EXPECT_TRUE(Active("OutButton"));
    EXPECT_FALSE(Active("EnterButton"));
    // The joystick's object is not switched off. It is made fully transparent and stops taking
    // pointer hits, while its other channels keep their values.
    EXPECT_FALSE(stick->raycastTarget);
    EXPECT_EQ(stick->color.a, 0);
    EXPECT_EQ(stick->color.g, 0.4f);

    probe->OutCarFunction();
    EXPECT_FALSE(Active("InnerCamera"));
    EXPECT_FALSE(Active("EnterKeyButton"));
    EXPECT_FALSE(Active("OutButton"));
    EXPECT_TRUE(stick->raycastTarget);
    // Alpha returns as 1 and not as the 0.25 it started with; only red, green and blue are carried
    // through.
    EXPECT_EQ(stick->color.a, 1);
    EXPECT_EQ(stick->color.r, 0.2f);
    EXPECT_EQ(stick->color.b, 0.6f);
}

// ------------------------------------------------------------------ the car key

TEST_F(CarFixture, TheKeyStartsTheCarOnlyInHandAndWithBothBatteryAndFuel) {
    struct Case {
        int code;
        bool battery, fuel;
        const char* prompt;
    };
    // The rows that should start the car hold this very pointer, because the loop recognises them
    // by comparing addresses and not text. A separate literal with the same words might not
    // compare equal.
    const char* start = "Cong.... Finally, You Leave this House!...";
    const Case cases[] = {
        {8, true, true, start},
        {8, true, false, "You Need Fuel and Battery!...."},
        {8, false, true, "You Need Fuel and Battery!...."},
        {8, false, false, "You Need Fuel and Battery!...."},
        {5, true, true, "You Need Car Key!...."},
        {0, true, true, "You Need Car Key!...."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << c.battery << c.fuel);
        Build();
        Carry(c.code);
        // Set after Build and Carry, since Build resets the save data. ModeSelected is also
        // written to the file as false, so a true found there later must come from the key.
        SaveData::Instance.BatteryPlace = c.battery;
        SaveData::Instance.FuelEnter = c.fuel;
        SaveData::Instance.ModeSelected = false;
        SaveLoad::SaveProgress();
        probe->EnterKeyFunction();
        const bool starts = c.prompt == start;
        EXPECT_EQ(probe->WhatINeed->text, c.prompt);
        // The key works by giving the car's script a non-zero step. The drive tests below set the
        // same 0.035 directly.
        EXPECT_EQ(car->z, starts ? 0.035f : 0.0f);
        EXPECT_EQ(Active("Hagwen"), !starts);
        EXPECT_EQ(Active("Grandpa"), !starts);
        // The fallback is the opposite of the expected value, so a file without the key fails in
        // both directions.
        EXPECT_EQ(SavedFile().value("ModeSelected", !starts), starts);
    }
}

// ------------------------------------------------------------------ the drive

// A parked car body facing -Z in the middle of a floor, a solid wall ahead.
class DriveFixture : public testing_support::GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        SaveData::Instance = SaveData();
        PhysicsSystem::Of(world);
        GameObject* floor = world.CreateObject("Floor");
        // One unit thick and centred at -0.5, which puts the floor's top at y = 0.
        floor->GetTransform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
        wall = world.CreateObject("Wall");
        // With a depth of 0.3 the wall's near face is at z = -2.85.
        wall->GetTransform().SetPosition({0, 1, -3});
        wall->AddComponent<BoxCollider>()->SetSize({3, 2, 0.3f});
        fade = world.CreateObject("Fade");
        fade->SetActive(false);
        GameObject* parent = world.CreateObject("CarRoot");
        // The half turn is on the parent, so the body's own rotation stays zero while its forward
        // axis points to world -Z. A step along world axes would drive it the wrong way.
        parent->GetTransform().SetEulerAngles({0, 180, 0});
        body = world.CreateObject("CarBody", &parent->GetTransform());
        auto* box = body->AddComponent<BoxCollider>();
        // The front is 2 units ahead of the body's origin, leaving 0.85 to the wall. The box spans
        // y 0.35 to 0.85, clear of the floor, so the wall is the only outside thing it can meet.
        box->SetSize({1.6f, 0.5f, 4.0f});
        box->SetCenter({0, 0.6f, 0});
        auto* rb = body->AddComponent<Rigidbody>();
        // Kinematic, so forces and gravity do not move the car and its position comes from the
        // script alone.
        rb->isKinematic = true;
        rb->useGravity = false;
        rb->mass = 1200;
        // The parts on the body (the bonnet, the engine bay) are boxes of their own inside it.
        GameObject* bay = world.CreateObject("EngineBay", &body->GetTransform());
        // Reaches 1.4 + 0.55 = 1.95 forward, just inside the body's front at 2. It overlaps the
        // body all the time, and that overlap must not count as hitting something.
        bay->GetTransform().SetLocalPosition({0, 0.6f, 1.4f});
        bay->AddComponent<BoxCollider>()->SetSize({1.2f, 0.45f, 1.1f});
        car = body->AddComponent<CarMovingScript>();
        car->EndFadePanel = fade;
        world.Tick(Dt);
    }

    World world;
    GameObject* wall = nullptr;
    GameObject* fade = nullptr;
    GameObject* body = nullptr;
    CarMovingScript* car = nullptr;
};

TEST_F(DriveFixture, AParkedCarStaysAndADrivingOneStepsAFixedAmountPerFrame) {
    testing_support::RunFor(world, 0.5, Dt);
    EXPECT_NEAR(body->GetTransform().Position().z, 0, 1e-4);
    car->z = 0.035f;
    // Ten steps of 0.035 make 0.35 whatever the frame length. Half the frames are doubled, so
    // movement scaled by time would miss the target. The front ends at -2.35, still short of the
    // wall.
    for (int i = 0; i < 10; ++i) world.Tick(i % 2 ? Dt : 2 * Dt);  // frames of different lengths
    EXPECT_NEAR(body->GetTransform().Position().z, -0.35f, 1e-3);  // along its own forward axis
    EXPECT_NEAR(body->GetTransform().Position().x, 0, 1e-4);
}

TEST_F(DriveFixture, RunningIntoTheEndWallFadesSavesAtOnceAndLoadsTheCutSceneTwoSecondsLater) {
    LogCapture log;
    wall->SetTag("End");
    // Both flags start as the opposite of what the crash must save.
    SaveData::Instance.ModeSelected = true;
    SaveData::Instance.CarEndTrue = false;
    testing_support::RunFor(world, 3.0, Dt);  // parked a while first, as in the house
    car->z = 0.035f;
    // The script reports contact by setting its step back to 0. The gap of 0.85 takes about 25
    // frames, so 120 is only a bound that keeps a missed contact from looping on.
    for (int i = 0; i < 120 && car->z != 0; ++i) world.Tick(Dt);
    ASSERT_EQ(car->z, 0) << "no contact with the wall";
    EXPECT_TRUE(fade->ActiveSelf());
    const float stoppedAt = body->GetTransform().Position().z;
    // The body's origin is at -0.85 when its front touches the wall's face. The bound of -0.95
    // allows 0.1 of overlap, nearly three steps.
    EXPECT_GT(stoppedAt, -3.0f + 0.15f + 2.0f - 0.1f);  // the body's front at the wall's face
    // Read before more time passes, since the save must not wait for the scene change.
    const nlohmann::json saved = SavedFile();
    EXPECT_TRUE(saved.value("CarEndTrue", false));
    EXPECT_FALSE(saved.value("ModeSelected", true));

    testing_support::RunFor(world, 1.9, Dt);
    EXPECT_NE(world.SceneBuildIndex(), 3);  // not yet
    EXPECT_NEAR(body->GetTransform().Position().z, stoppedAt, 0.01f);  // it stays stopped
    EXPECT_NE(world.SceneBuildIndex(), 3);
    testing_support::RunFor(world, 0.2, Dt);
    // By 2.1 s after contact the load must have been asked for. It may still be pending or already
    // finished, so either is accepted.
    EXPECT_TRUE(world.SceneLoadPending() || world.SceneBuildIndex() == 3) << world.SceneName();
}

TEST_F(DriveFixture, AWallWithAnotherTagDoesNotEndTheRun) {
    wall->SetTag("Untagged");
    car->z = 0.035f;
    // Sixty frames cover 2.1 units, far more than the 0.85 gap, so the car has certainly reached
    // the wall and its unchanged step is due to the tag.
    testing_support::RunFor(world, 1.0, Dt);
    EXPECT_EQ(car->z, 0.035f);
    EXPECT_FALSE(fade->ActiveSelf());
}

}  // namespace
