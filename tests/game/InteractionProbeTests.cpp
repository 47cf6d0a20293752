// The interaction probe on a small fixture: a player body whose camera looks down +Z at one
// target placed straight ahead, every button and text of the controller as plain objects.
// Ranges at their limits, the target table row by row (and the buttons each row leaves
// alone), the enemy flag, the first-door hint, the trigger volumes, picking up and dropping.
#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/enemies/NoiseSignal.h"
#include "game/interaction/DetectObjectThroughRayCast.h"
#include "game/player/PlayerHealthScript.h"
#include "support/GameDataTest.h"
#include "support/WorldSteps.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace engine;
using D = DetectObjectThroughRayCast;

namespace {

constexpr float Dt = 1.0f / 60;

// The buttons the target table shows and hides, by field.
const std::vector<std::pair<std::string, Ref<GameObject> D::*>> TargetButtons = {
    {"EnterButton", &D::EnterButton},         {"DoorOpenButton", &D::DoorOpenButton},
    {"WindowEnterButton", &D::WindowEnterButton}, {"WindowOutButton", &D::WindowOutButton},
    {"LockButton", &D::LockButton},
};

// Puts the body and its eye at the origin, so a target's z coordinate is both its place on the
// view ray and its distance from the body. The tests place a target, tick once so that the probe
// looks, and then read the probe's fields and buttons.
class ProbeFixture : public testing_support::GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        // The instance is static and start-up keeps the first one it finds, so it is cleared
        // before this test's probe exists. The noise signal below is shared between tests in the
        // same way.
        D::instance = nullptr;
        noise::Lower();
        body = world.CreateObject("Body");
        body->SetTag("Player");
        // The eye has no offset or turn of its own, so moving or turning the body moves the ray
        // with it.
        GameObject* eye = world.CreateObject("Eye", &body->GetTransform());
        probe = body->AddComponent<D>();
        probe->cam = eye->AddComponent<Camera>();
        // Creates a button, hides it and stores it in the given field of the probe. Starting
        // hidden means that a button found shown was put there by the probe or by the test itself.
        auto button = [&](Ref<GameObject> D::*field, const char* name) {
            GameObject* b = world.CreateObject(name);
            b->SetActive(false);
            probe->*field = b;
        };
        for (auto& [name, field] : TargetButtons) button(field, name.c_str());
        button(&D::PickButton, "PickButton");
        button(&D::DropButton, "DropButton");
        button(&D::FireButton, "FireButton");
        button(&D::DrinkButton, "DrinkButton");
        probe->ObjectName = world.CreateObject("ObjectName")->AddComponent<Text>();
        probe->WhatINeed = world.CreateObject("WhatINeed")->AddComponent<Text>();
        probe->TextArea = world.CreateObject("TextArea")->AddComponent<Text>();
        hand = world.CreateObject("Hand", &eye->GetTransform());
        // The hand is off centre and turned by 90 degrees, so an item that kept its own pose or
        // took the eye's would fail the pick-up test.
        hand->GetTransform().SetLocalPosition({0.3f, -0.2f, 0.5f});
        hand->GetTransform().SetLocalEulerAngles({0, 90, 0});
        probe->PickObjectLocation = hand;
        GameObject* drop = world.CreateObject("DropPoint", &body->GetTransform());
        // The drop point hangs on the body and not on the eye, and half a unit above the body's
        // origin.
        drop->GetTransform().SetLocalPosition({0, 0.5f, 0.7f});
        probe->ObjectDropPosition = drop;
        // Two separate objects, so the enemy test can tell which of them the probe chose for a
        // tag.
        probe->Hagwen = world.CreateObject("Hagwen");
        probe->Grandpa = world.CreateObject("Grandpa");
    }

    // A solid box straight ahead of the eye, its origin `distance` from the body's.
    GameObject* Target(const std::string& tag, float distance, bool withBody = false) {
        GameObject* t = world.CreateObject(tag + "Target");
        t->SetTag(tag);
        t->GetTransform().SetPosition({0, 0, distance});
        // The front face lies 0.1 nearer than the origin. A probe that measured to the hit point
        // would therefore accept targets slightly beyond the limits that the tests expect.
        t->AddComponent<BoxCollider>()->SetSize({0.2f, 0.2f, 0.2f});
        if (withBody) {
            auto* rb = t->AddComponent<Rigidbody>();
            // Kinematic, so the target stays in the ray instead of falling away before it is
            // picked up.
            rb->isKinematic = true;
        }
        return t;
    }

    bool Shown(Ref<GameObject> D::*field) const { return (probe->*field)->ActiveSelf(); }
    std::string Prompt() const { return probe->WhatINeed->text; }

    World world;
    // The world owns these objects; the raw pointers are good only until the world or a test
    // destroys them.
    GameObject* body = nullptr;
    GameObject* hand = nullptr;
    D* probe = nullptr;
};

// ------------------------------------------------------------------ the hand section

TEST_F(ProbeFixture, EachItemTagWithinReachOffersThePickButtonWithItsCode) {
    struct Case {
        const char* tag;
        int code;
    };
    // The last two rows are no items and must give code 0. Since looking at nothing keeps the last
    // result, the untagged box follows the drink with code 10 and the button still showing, so the
    // probe has to clear both.
    const Case cases[] = {{"Pickable", 1}, {"OldLockKey", 2}, {"HandleKey", 3}, {"Card", 4}, {"Cutter", 5},
                          {"Battery", 6},  {"FuelCan", 7},    {"CarKey", 8},    {"Pistol", 9}, {"Drink", 10},
                          {"Untagged", 0}, {"Door", 0}};
    world.Tick(Dt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        GameObject* item = Target(c.tag, 1.0f);
        world.Tick(Dt);
        EXPECT_EQ(probe->ValueCheck, c.code);
        EXPECT_EQ(Shown(&D::PickButton), c.code != 0);
        EXPECT_FALSE(Shown(&D::DropButton));
        // Being within reach is separate from being an item: even the untagged box and the door
        // set hasPlayer and count as the object at hand, only without a button.
        EXPECT_TRUE(probe->hasPlayer);
        EXPECT_EQ(probe->Hand(), item);
        // The old target must be gone before the next one takes its place on the ray, or it could
        // be hit instead.
        world.Destroy(item);
        world.Tick(Dt);
    }
}

TEST_F(ProbeFixture, PickRangeIsMeasuredBetweenOriginsAndIncludesItsLimit) {
    struct Case {
        float distance;
        bool offered;
    };
    // At 2.01 the box's front face is only 1.91 away, yet nothing is offered, which shows that
    // origins are compared. The 2.0 row before it leaves the button showing, so the probe also has
    // to hide it.
    for (const Case c : {Case{1.9f, true}, Case{2.0f, true}, Case{2.01f, false}, Case{3.0f, false}}) {
        SCOPED_TRACE(c.distance);
        GameObject* item = Target("Cutter", c.distance);
        // Filled in advance, so an empty prompt afterwards proves that the probe wrote it.
        probe->WhatINeed->text = "left from before";
        world.Tick(Dt);
        EXPECT_EQ(Shown(&D::PickButton), c.offered);
        EXPECT_EQ(probe->hasPlayer, c.offered);
        EXPECT_EQ(probe->ValueCheck, c.offered ? 5 : 0);
        EXPECT_EQ(Prompt(), "");  // not a target: the last row of the target table empties it
        world.Destroy(item);
        world.Tick(Dt);
    }
}

// ------------------------------------------------------------------ the target table

enum class Button { Keep, Show, Hide };

// One case of the target table: what is looked at, from how far, with which item and which saved
// progress, and what changes. Leaving a button or the prompt out is itself an expectation, namely
// that the probe does not touch it.
struct Row {
    const char* label;
    const char* tag;
    float distance;
    int inHand;                      // the carried item's code, 0 with an empty hand
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*save)(SaveData&);         // flags set before the probe
    const char* prompt;              // nullptr: the prompt is left as it was
    std::map<std::string, Button> buttons;  // those not named are left as they were
};

// Expected where no row of the probe's table applies, such as a plain wall or a target out of
// reach: all five buttons go away, and the prompt is emptied with them.
const std::map<std::string, Button> AllHidden = {{"EnterButton", Button::Hide},       {"DoorOpenButton", Button::Hide},
                                                 {"WindowEnterButton", Button::Hide}, {"WindowOutButton", Button::Hide},
                                                 {"LockButton", Button::Hide}};

// Used by rows without saved progress, so the test can call save without a null check.
void Nothing(SaveData&) {}

const Row Rows[] = {
    {"old lock, key in hand", "OldLock", 1.25f, 2, Nothing, nullptr, {{"LockButton", Button::Show}}},
    {"old lock, card in hand", "OldLock", 1.25f, 4, Nothing, "You Need Old Key!...", {{"LockButton", Button::Hide}}},
    {"old lock opened", "OldLock", 1.0f, 4, [](SaveData& s) { s.OldLockUnlock = true; }, "Unlocked!...", {}},
    {"old lock out of reach", "OldLock", 1.3f, 2, Nothing, "", AllHidden},
    {"handle, handle in hand", "Handle", 1.0f, 3, Nothing, nullptr, {{"LockButton", Button::Show}}},
    {"handle, empty hand", "Handle", 1.0f, 0, Nothing, "You Need Handle...", {{"LockButton", Button::Hide}}},
    {"card lock, card in hand", "CardLock", 1.0f, 4, Nothing, nullptr, {{"LockButton", Button::Show}}},
    {"card lock, key in hand", "CardLock", 1.0f, 2, Nothing, "You Need! Original Card...", {{"LockButton", Button::Hide}}},
    {"card lock opened", "CardLock", 1.0f, 2, [](SaveData& s) { s.CardLockUnlock = true; }, "UnLocked!...", {}},
    {"password lock, empty hand", "InputKeyLock", 1.0f, 0, Nothing, nullptr, {{"LockButton", Button::Show}}},
    {"password lock, something in hand", "InputKeyLock", 1.0f, 1, Nothing, "Drop your hand Object...",
     {{"LockButton", Button::Hide}}},
    {"password lock opened", "InputKeyLock", 1.0f, 1, [](SaveData& s) { s.PasswordLockUnlock = true; }, "Unlocked!...", {}},
    {"wire, cutter in hand", "CutWire", 1.0f, 5, Nothing, nullptr, {{"LockButton", Button::Show}}},
    {"wire, empty hand", "CutWire", 1.0f, 0, Nothing, "You Need Cutter...", {}},
    {"engine, battery in hand", "CarEngine", 1.0f, 6, Nothing, nullptr, {{"LockButton", Button::Show}}},
    {"engine, empty hand", "CarEngine", 1.0f, 0, Nothing, "You Need Battery...", {}},
    {"engine done", "CarEngine", 1.0f, 6, [](SaveData& s) { s.BatteryPlace = true; }, "Done!...", {}},
    {"tank, fuel in hand", "Fuel", 1.0f, 7, Nothing, nullptr, {{"LockButton", Button::Show}}},
    {"tank, empty hand", "Fuel", 1.0f, 0, Nothing, "You Need Fuel!...", {}},
    {"tank filled", "Fuel", 1.0f, 7, [](SaveData& s) { s.FuelEnter = true; }, "Done!...", {}},
    {"door", "Door", 1.25f, 0, Nothing, "",
     {{"EnterButton", Button::Hide}, {"DoorOpenButton", Button::Show}, {"WindowEnterButton", Button::Hide}}},
    {"door out of reach", "Door", 1.3f, 0, Nothing, "", AllHidden},
    {"window", "Window", 1.0f, 0, Nothing, "",
     {{"EnterButton", Button::Hide}, {"DoorOpenButton", Button::Hide}, {"WindowEnterButton", Button::Show},
      {"WindowOutButton", Button::Hide}}},
    {"window from outside", "Window1", 1.0f, 0, Nothing, "",
     {{"EnterButton", Button::Hide}, {"DoorOpenButton", Button::Hide}, {"WindowEnterButton", Button::Hide},
      {"WindowOutButton", Button::Show}}},
    {"car front at 2.0", "CarFront", 2.0f, 0, Nothing, nullptr,
     {{"DoorOpenButton", Button::Show}, {"EnterButton", Button::Hide}}},
    {"car front beyond 2.0", "CarFront", 2.01f, 0, Nothing, "", AllHidden},
    {"car door", "EnterCar", 1.25f, 0, Nothing, nullptr, {{"EnterButton", Button::Show}, {"DoorOpenButton", Button::Hide}}},
    {"car door at 2.0", "EnterCar", 2.0f, 0, Nothing, "", AllHidden},
    {"enemy far away", "Enemy", 30.0f, 0, Nothing, nullptr, {}},
    {"main door far away", "MainDoor", 10.0f, 0, Nothing, nullptr, {}},
    {"plain wall", "Untagged", 1.0f, 0, Nothing, "", AllHidden},
};

TEST_F(ProbeFixture, EachTargetRowSetsItsPromptAndButtonsAndLeavesTheOthersAlone) {
    const std::string before = "left from before";
    for (const Row& row : Rows) {
        // Both starting states are needed. From hidden alone, a button that is hidden looks the
        // same as one left untouched; from shown alone, the same goes for one that is shown.
        for (bool shownBefore : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.label << (shownBefore ? ", shown before" : ", hidden before"));
            SaveData::Instance = SaveData{};
            row.save(SaveData::Instance);
            ASSERT_TRUE(SaveLoad::SaveProgress());  // the probe's start reads the record from the file
            for (auto& [name, field] : TargetButtons) (probe->*field)->SetActive(shownBefore);
            // Puts the carry state straight into the fields, without a real item.
            // ObjectInHandCheck is true while the hand is free, so for a card in hand the three
            // fields become false, true and 4.
            probe->ObjectInHandCheck = row.inHand == 0;
            probe->beingCarried = row.inHand != 0;
            probe->ValueCheck = row.inHand;
            probe->WhatINeed->text = before;
            GameObject* target = Target(row.tag, row.distance);
            world.Tick(Dt);
            EXPECT_EQ(Prompt(), row.prompt ? row.prompt : before);
            // The names in a row must match those in TargetButtons, because a name that is not
            // found counts as left alone.
            for (auto& [name, field] : TargetButtons) {
                const auto it = row.buttons.find(name);
                const Button expected = it == row.buttons.end() ? Button::Keep : it->second;
                const bool shown = expected == Button::Keep ? shownBefore : expected == Button::Show;
                EXPECT_EQ(Shown(field), shown) << name;
            }
            // Removes the target and lets a frame pass over the empty ray, so the next case meets
            // only its own box.
            world.Destroy(target);
            world.Tick(Dt);
        }
    }
}

TEST_F(ProbeFixture, TheCarFrontWritesItsDiagnosticLine) {
    LogCapture log;
    Target("CarFront", 2.0f);
    world.Tick(Dt);
    // The line may be repeated, so at least one is required and not an exact count.
    EXPECT_GE(log.Count(LogLevel::Info, "Car Front If else Condition!"), 1);
}

TEST_F(ProbeFixture, TheMainDoorSavesTheDoorTaskAndTheGarageVolumeTheCarTask) {
    // Twelve units is far beyond the reach of the doors and locks; seeing the main door is enough
    // to record the task.
    Target("MainDoor", 12.0f);
    world.Tick(Dt);
    EXPECT_TRUE(SaveData::Instance.DoorTaskCheck);
    // Memory is emptied first, so the flag can only come back from the file.
    SaveData::Instance = SaveData{};
    SaveLoad::LoadProgress();
    EXPECT_TRUE(SaveData::Instance.DoorTaskCheck);  // on disk, not only in memory

    GameObject* garage = world.CreateObject("FindCar");
    garage->SetTag("FindCar");
    // To the side and behind the starting point, so the volume lies neither on the ray nor around
    // the body until the body is moved there.
    garage->GetTransform().SetPosition({5, 0, -5});
    auto* volume = garage->AddComponent<BoxCollider>();
    volume->SetSize({2, 2, 2});
    volume->SetIsTrigger(true);
    body->AddComponent<CharacterController>();
    body->GetTransform().SetPosition({5, 0, -5});  // walks into the volume
    // Two frames give the overlap time to be noticed before the flag is checked.
    world.Tick(Dt);
    world.Tick(Dt);
    EXPECT_TRUE(SaveData::Instance.CarTaskCheck);
    SaveData::Instance = SaveData{};
    SaveLoad::LoadProgress();
    EXPECT_TRUE(SaveData::Instance.DoorTaskCheck);
}

// The flag is followed through one sequence: the first enemy raises it at 30 units, the second
// changes the chosen object at 20, a door in reach leaves it up, and a plain box at 3 lowers it.
TEST_F(ProbeFixture, TheEnemyFlagRisesAtAnyDistanceSurvivesADoorAndFallsAtAPlainWall) {
    GameObject* enemy = Target("Enemy", 30.0f);
    world.Tick(Dt);
    EXPECT_TRUE(probe->RayCastHitEnemyCheck);
    // The tag decides which object is stored: Enemy gives the one in Hagwen, Enemy1 the one in
    // Grandpa. The box that was hit is not stored.
    EXPECT_EQ(probe->tempGameObject.Get(), probe->Hagwen.Get());
    world.Destroy(enemy);
    GameObject* second = Target("Enemy1", 20.0f);
    world.Tick(Dt);
    EXPECT_EQ(probe->tempGameObject.Get(), probe->Grandpa.Get());
    world.Destroy(second);
    GameObject* door = Target("Door", 1.0f);
    world.Tick(Dt);
    EXPECT_TRUE(probe->RayCastHitEnemyCheck);
    world.Destroy(door);
    Target("Untagged", 3.0f);
    world.Tick(Dt);
    EXPECT_FALSE(probe->RayCastHitEnemyCheck);
}

TEST_F(ProbeFixture, LookingAtNothingLeavesTheLastButtonsAndPrompt) {
    GameObject* item = Target("Battery", 1.5f);
    world.Tick(Dt);
    ASSERT_TRUE(Shown(&D::PickButton));
    // A battery in view would neither show this button nor write the prompt, so both are set by
    // hand to have something that could be cleared.
    probe->LockButton->SetActive(true);
    probe->WhatINeed->text = "You Need Battery...";
    world.Destroy(item);
    for (int i = 0; i < 3; ++i) world.Tick(Dt);  // the ray runs into the empty sky
    EXPECT_TRUE(Shown(&D::PickButton));
    EXPECT_TRUE(Shown(&D::LockButton));
    // The battery's code stays as well, although the battery no longer exists: when the ray hits
    // nothing, the probe changes none of these values.
    EXPECT_EQ(probe->ValueCheck, 6);
    EXPECT_EQ(Prompt(), "You Need Battery...");
}

TEST_F(ProbeFixture, TheFirstDoorReplacesTheStoryLineForThreeSecondsOnlyOnce) {
    world.Tick(Dt);
    EXPECT_EQ(probe->TextArea->text, "You have entered in a wrong house.\nEscape to survive.");
    GameObject* door = Target("Door", 1.0f);
    world.Tick(Dt);
    EXPECT_EQ(probe->TextArea->text, "Find best possible way to escape!...");
    // False from the first door on, which fits the hint being shown only once.
    EXPECT_FALSE(probe->TextAreaCheck());
    // The hint has to stand at 2.9 seconds and be gone at 3.1. The margin of 0.1 on each side is
    // several frames wide, so rounding in the sixtieths does not matter.
    testing_support::RunFor(world, 2.9, Dt);
    EXPECT_EQ(probe->TextArea->text, "Find best possible way to escape!...");
    testing_support::RunFor(world, 0.2, Dt);
    // The text ends empty; the story line that the hint replaced does not come back.
    EXPECT_EQ(probe->TextArea->text, "");
    world.Destroy(door);
    world.Tick(Dt);
    // A new object with the same tag, so the hint is tied to the probe having seen a door and not
    // to one particular door.
    Target("Door", 1.0f);
    world.Tick(Dt);
    EXPECT_EQ(probe->TextArea->text, "");  // later doors show nothing
}

TEST_F(ProbeFixture, StartUpKeepsTheFirstControllerAsTheInstance) {
    world.Tick(Dt);
    EXPECT_EQ(D::instance.Get(), probe);
    // A second component that starts later must not take the place of the first.
    auto* second = world.CreateObject("Other")->AddComponent<D>();
    world.Tick(Dt);
    EXPECT_EQ(D::instance.Get(), probe);
    world.Destroy(&probe->GetGameObject());
    world.Tick(Dt);
    // With the first one destroyed the reference reads as null, and the second, still alive, does
    // not move up.
    EXPECT_EQ(D::instance.Get(), nullptr);
    (void)second;
}

TEST_F(ProbeFixture, WalkingIntoTheBellRaisesTheNoiseWithTheBellAsItsSource) {
    // The noise source is read from this component, so it has to exist before the bell is touched.
    auto* health = world.CreateObject("Health")->AddComponent<PlayerHealthScript>();
    GameObject* bell = world.CreateObject("Bell");
    bell->SetTag("Bell");
    bell->GetTransform().SetPosition({0, 0, -4});
    auto* volume = bell->AddComponent<BoxCollider>();
    volume->SetSize({1, 2, 1});
    volume->SetIsTrigger(true);
    auto* controller = body->AddComponent<CharacterController>();
    world.Tick(Dt);
    EXPECT_FALSE(noise::Pending());
    // The volume begins half a unit before the bell's centre, at z = -3.5. Ninety steps of 4/60
    // cover 6 units, so the body gets there well within the limit, and the loop stops at the first
    // noise.
    for (int i = 0; i < 90 && !noise::Pending(); ++i) {
        controller->Move({0, 0, -4.0f / 60});
        world.Tick(Dt);
    }
    EXPECT_TRUE(noise::Pending());
    EXPECT_EQ(health->TempGameObject.Get(), bell);
}

TEST_F(ProbeFixture, TheToyHorseRocksWhileTheBodyIsBetweenItsVolumeAndItsStop) {
    GameObject* horse = world.CreateObject("ToyHorse");
    auto* rocking = horse->AddComponent<Animator>();
    rocking->controller = "ToyHorse";
    probe->ToyHorseAnimator = rocking;
    // Each volume is 0.5 deep around its z, so the first spans -1.75 to -2.25 and the stop -3.75
    // to -4.25.
    auto volume = [&](const char* tag, float z) {
        GameObject* v = world.CreateObject(tag);
        v->SetTag(tag);
        v->GetTransform().SetPosition({0, 0, z});
        auto* box = v->AddComponent<BoxCollider>();
        box->SetSize({1, 2, 0.5f});
        box->SetIsTrigger(true);
    };
    volume("ToyHorse", -2);
    volume("ToyHorseStop", -4);
    auto* controller = body->AddComponent<CharacterController>();
    world.Tick(Dt);
    EXPECT_FALSE(rocking->GetBool("Play"));
    // Walks backwards until the body has passed z. The limit of 120 frames keeps a blocked body
    // from looping forever, and at 0.05 units a step it allows 6 units. Such steps are far shorter
    // than a volume is deep, so none is jumped over.
    auto walkTo = [&](float z) {
        for (int i = 0; i < 120 && body->GetTransform().Position().z > z; ++i) {
            controller->Move({0, 0, -3.0f / 60});
            world.Tick(Dt);
        }
    };
    // The body has left the first volume and not reached the stop, so the animation has to go on
    // without any contact.
    walkTo(-2.5f);
    EXPECT_TRUE(rocking->GetBool("Play"));
    walkTo(-4.5f);
    EXPECT_FALSE(rocking->GetBool("Play"));
    EXPECT_FALSE(noise::Pending());  // the horse alerts nobody
}

// ------------------------------------------------------------------ picking up and dropping

TEST_F(ProbeFixture, PickingUpHoldsTheItemAtTheHandWithoutPhysicsAndDroppingLetsItFallFromRest) {
    GameObject* cutter = Target("Cutter", 1.5f, true);
    // Turned away from the hand's own angle, so a matching rotation later shows that the pick-up
    // aligned the item.
    cutter->GetTransform().SetEulerAngles({0, 30, 0});
    auto* rb = cutter->GetComponent<Rigidbody>();
    world.Tick(Dt);
    ASSERT_TRUE(Shown(&D::PickButton));

    probe->PickObjectFunction();
    // The pose is compared after a frame, which also shows that nothing moves the held item away
    // again.
    world.Tick(Dt);
    EXPECT_EQ(cutter->GetTransform().Parent(), &hand->GetTransform());
    EXPECT_LT(Math::Distance(cutter->GetTransform().Position(), hand->GetTransform().Position()), 1e-4f);
    // A rotation and its negated quaternion are the same orientation, so the sign of the product
    // is dropped; a value near 1 means that the two agree.
    EXPECT_GT(std::abs(glm::dot(cutter->GetTransform().Rotation(), hand->GetTransform().Rotation())), 0.9999f);
    // With collisions off and the body kinematic, the held item neither pushes the player nor
    // falls out of the hand.
    EXPECT_FALSE(rb->detectCollisions);
    EXPECT_TRUE(rb->isKinematic);
    EXPECT_FALSE(probe->ObjectInHandCheck);
    EXPECT_TRUE(probe->beingCarried);
    EXPECT_EQ(probe->ObjectName->text, "CutterTarget");
    EXPECT_FALSE(Shown(&D::PickButton));
    EXPECT_TRUE(Shown(&D::DropButton));
    EXPECT_EQ(probe->ValueCheck, 5);

    // Turning and walking carries it along.
    body->GetTransform().SetPositionAndRotation({1, 0, 1}, Math::Euler({0, 90, 0}));
    world.Tick(Dt);
    EXPECT_LT(Math::Distance(cutter->GetTransform().Position(), hand->GetTransform().Position()), 1e-4f);

    // Kept from before the drop, because dropping changes the position but must preserve the
    // orientation.
    const Quat held = cutter->GetTransform().Rotation();
    probe->DropObjectFunction();
    const Vec3 dropPoint = probe->ObjectDropPosition->GetTransform().Position();
    EXPECT_EQ(cutter->GetTransform().Parent(), nullptr);
    // No frame has passed since the drop, so gravity has not moved the item and it must sit on the
    // drop point itself.
    EXPECT_LT(Math::Distance(cutter->GetTransform().Position(), dropPoint), 1e-4f);
    EXPECT_GT(std::abs(glm::dot(cutter->GetTransform().Rotation(), held)), 0.9999f);
    EXPECT_TRUE(rb->detectCollisions);
    // Target made this body kinematic, so dropping frees it outright instead of bringing back the
    // earlier setting.
    EXPECT_FALSE(rb->isKinematic);
    // The hand has just been moved and turned, and none of that motion may be passed on to the
    // item.
    EXPECT_EQ(rb->velocity, Vec3(0, 0, 0));
    EXPECT_TRUE(probe->ObjectInHandCheck);
    EXPECT_FALSE(probe->beingCarried);
    EXPECT_EQ(probe->ValueCheck, 0);
    EXPECT_EQ(probe->ObjectName->text, "");

    testing_support::RunFor(world, 0.3, Dt);
    const Vec3 fallen = cutter->GetTransform().Position();
    // Under ordinary gravity of about 9.8, a fall of 0.3 seconds covers roughly 0.44 units, so 0.3
    // leaves room for the coarse steps and still rules out an item that hangs in the air.
    EXPECT_LT(fallen.y, dropPoint.y - 0.3f);           // falls under gravity
    EXPECT_NEAR(fallen.x, dropPoint.x, 1e-3f);          // straight down: no push
    EXPECT_NEAR(fallen.z, dropPoint.z, 1e-3f);
}

TEST_F(ProbeFixture, WhileCarryingNoSecondItemIsOfferedOrTaken) {
    GameObject* battery = Target("Battery", 1.0f, true);
    world.Tick(Dt);
    probe->PickObjectFunction();
    world.Tick(Dt);  // the ray now runs into the sky: the buttons are the pick-up's
    EXPECT_FALSE(Shown(&D::PickButton));
    probe->PickObjectFunction();  // a stray second press
    // The second press must not replace or release what is held.
    EXPECT_EQ(probe->Hand(), battery);
    GameObject* other = world.CreateObject("FuelCan");
    other->SetTag("FuelCan");
    other->GetTransform().SetPosition({0, 0, 1.2f});
    // Wide enough to catch the ray for certain: without an item in hand this can would be offered
    // with code 7.
    other->AddComponent<BoxCollider>()->SetSize({0.6f, 0.6f, 0.1f});
    world.Tick(Dt);
    EXPECT_FALSE(Shown(&D::PickButton));
    EXPECT_TRUE(Shown(&D::DropButton));
    EXPECT_EQ(probe->ValueCheck, 6);  // frozen at the carried item's code
}

TEST_F(ProbeFixture, ThePistolAndTheDrinkBringTheirButtonsAndDroppingTakesThemAway) {
    struct Case {
        const char* tag;
        bool fire, drink;
    };
    // The card is the counterexample, an item that brings neither button.
    for (const Case c : {Case{"Pistol", true, false}, Case{"Drink", false, true}, Case{"Card", false, false}}) {
        SCOPED_TRACE(c.tag);
        GameObject* item = Target(c.tag, 1.0f, true);
        world.Tick(Dt);
        probe->PickObjectFunction();
        // Read without a tick in between, so picking up and dropping have to switch these buttons
        // themselves and not leave it to the next look.
        EXPECT_EQ(Shown(&D::FireButton), c.fire);
        EXPECT_EQ(Shown(&D::DrinkButton), c.drink);
        probe->DropObjectFunction();
        EXPECT_FALSE(Shown(&D::FireButton));
        EXPECT_FALSE(Shown(&D::DrinkButton));
        world.Destroy(item);
        world.Tick(Dt);
    }
}

TEST_F(ProbeFixture, DroppingWithAnEmptyHandMovesNothing) {
    // The box is in reach and so counts as the object at hand, though it is not carried. A drop
    // that relied on that alone would move it to the drop point.
    GameObject* wall = Target("Untagged", 1.0f);
    world.Tick(Dt);
    probe->DropObjectFunction();
    // Exact equality is fine here, since a wall that was never moved keeps the very values it was
    // given.
    EXPECT_EQ(wall->GetTransform().Position(), Vec3(0, 0, 1.0f));
}

}  // namespace
