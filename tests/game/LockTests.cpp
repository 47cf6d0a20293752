// The escape's fixtures on a small scene: a player body whose eye looks down +Z at one
// lock target straight ahead, the controller's lock, panel and task fields as plain
// objects. Each lock with the right item, a wrong one and an empty hand (pressed through
// its button, as the player can); the final door at the third lock in any order; the
// password panel's keys; the escape and its save; the blades; the task panel; the windows.
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "engine/scene/Template.h"
#include "engine/ui/TouchScreenKeyboard.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/interaction/DetectObjectThroughRayCast.h"
#include "game/locks/InputFieldScript.h"
#include "game/locks/ObjectRotator.h"
#include "game/locks/PasswordNote.h"
#include "game/locks/ScreenFade.h"
#include "support/GameDataTest.h"
#include "support/WorldSteps.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

using namespace engine;
using D = DetectObjectThroughRayCast;
using testing_support::Named;

namespace {

// One frame at 60 per second, the step for every tick and timed run in these tests except the
// blade test, which has its own.
constexpr float Dt = 1.0f / 60;

// The save as it stands on disk.
SaveData OnDisk() {
    // The load writes into the one static save, so the live copy is set aside first and put back
    // last. Blanking the static before loading matters: a flag that never reached the disk then
    // reads as its default instead of the live value.
    const SaveData live = SaveData::Instance;
    SaveData::Instance = SaveData{};
    SaveLoad::LoadProgress();
    SaveData disk = SaveData::Instance;
    SaveData::Instance = live;
    return disk;
}

class LockFixture : public testing_support::GameDataTest {
protected:
    // Again() also runs this between table rows, so whatever outlives a scene has to be reset
    // here: the static probe pointer, open keyboards and the static save. Writing the blank save
    // to disk makes OnDisk() start from defaults too, so a flag found true later was set by the
    // test.
    void SetUp() override {
        GameDataTest::SetUp();
        D::instance = nullptr;
        TouchScreenKeyboard::CloseAll();
        SaveData::Instance = SaveData{};
        SaveLoad::SaveProgress();
        body = world.CreateObject("Body");
        body->SetTag("Player");
        // The eye gets no offset of its own, so it sits at the body's origin and a target on the Z
        // axis lies straight in its view.
        GameObject* eye = world.CreateObject("Eye", &body->GetTransform());
        probe = body->AddComponent<D>();
        probe->cam = eye->AddComponent<Camera>();
        // Takes a pointer to a probe field, so that creating an object, setting its visibility and
        // wiring it are one step and cannot drift apart. The object's name is what Shown() looks
        // up later.
        auto object = [&](Ref<GameObject> D::*field, const char* name, bool shown) {
            GameObject* o = world.CreateObject(name);
            o->SetActive(shown);
            probe->*field = o;
            return o;
        };
        // These start hidden, so a test that finds one shown knows the probe's code showed it.
        for (auto [field, name] : std::vector<std::pair<Ref<GameObject> D::*, const char*>>{
                 {&D::PickButton, "PickButton"}, {&D::DropButton, "DropButton"}, {&D::LockButton, "LockButton"},
                 {&D::FireButton, "FireButton"}, {&D::DrinkButton, "DrinkButton"}, {&D::FixedHandle, "FixedHandle"},
                 {&D::BucketObject, "BucketObject"}, {&D::CardLock, "CardLockOpen"}, {&D::CutWire, "CutWire"},
                 {&D::FinalDoorOpenButton, "FinalDoorOpenButton"}, {&D::EndFadePanel, "EndFadePanel"},
                 {&D::TaskPanel, "TaskPanel"}, {&D::DoorTaskPanel, "DoorTaskPanel"}, {&D::CarTaskPanel, "CarTaskPanel"},
                 {&D::DoorAdButton, "DoorAdButton"}, {&D::CarAdButton, "CarAdButton"},
                 {&D::DoorCardTickImage, "DoorCardTick"}, {&D::DoorPasswordTickImage, "DoorPasswordTick"},
                 {&D::DoorKeyTickImage, "DoorKeyTick"}, {&D::CarBatteryTickImage, "CarBatteryTick"},
                 {&D::CarFuelTickImage, "CarFuelTick"}})
            object(field, name, false);
        // This and the next two start shown because their tests look for them disappearing: the
        // whole wire when it is cut, the two characters at the escape.
        object(&D::CompleteWire, "CompleteWire", true);
        object(&D::Hagwen, "Hagwen", true);
        object(&D::Grandpa, "Grandpa", true);
        probe->ObjectName = world.CreateObject("ObjectName")->AddComponent<Text>();
        probe->WhatINeed = world.CreateObject("WhatINeed")->AddComponent<Text>();
        probe->TextArea = world.CreateObject("TextArea")->AddComponent<Text>();
        hand = world.CreateObject("Hand", &eye->GetTransform());
        // A 0.2 wide item held here spans x from 0.2 to 0.4, which leaves the line of sight along
        // x = 0 free for the lock behind it.
        hand->GetTransform().SetLocalPosition({0.3f, -0.2f, 0.5f});
        probe->PickObjectLocation = hand;
        GameObject* drop = world.CreateObject("DropPoint", &body->GetTransform());
        // Also beside the sight line, so an item put down here does not cover the next target.
        drop->GetTransform().SetLocalPosition({0.5f, 0.5f, 0.3f});
        probe->ObjectDropPosition = drop;
        // The template holds nothing but a name. Tests find the spawned copy by that name, and
        // having no collider it cannot block the eye's ray.
        probe->OldLockSpawn = Template::FromJson("OpenPadlock", Json{{"name", "OpenPadlock"}});

        // The fan: its blades spin, and their collider closes the way.
        GameObject* blades = world.CreateObject("Blades");
        blades->GetTransform().SetPosition({5, 0, 0});
        rotator = blades->AddComponent<ObjectRotator>();
        rotator->RotateAxis = ObjectRotator::Axis::Z;
        // Not zero, so that the wire test can tell stopped blades (0) from untouched ones (360).
        rotator->RotarSpeed = 360;
        probe->WingsCollider = blades->AddComponent<BoxCollider>();

        // The password panel, hidden until the keypad is used.
        GameObject* panel = object(&D::InputFieldPanel, "InputFieldPanel", false);
        passwords = panel->AddComponent<InputFieldScript>();
        // One mixed set: upper case, lower case and digits alone. The wrong-case row of the panel
        // test depends on which of them is in force.
        passwords->Password = {"HAGWEN", "cellar", "1987"};
        passwords->txt = world.CreateObject("Feedback")->AddComponent<Text>();
        // One frame with the wiring complete, so the components start with their fields filled in.
        world.Tick(Dt);
    }

    void TearDown() override {
        // The keyboard is static and would otherwise stay open into the next test.
        TouchScreenKeyboard::CloseAll();
        GameDataTest::TearDown();
    }

    // A fresh start for the next case of a table: the scene emptied and built again.
    void Again() {
        // The world is a fixture member and survives SetUp(), so the old scene has to be removed
        // by hand. Roots are gathered into their own list first, so that nothing is destroyed
        // while Objects() is being walked; children such as the eye and the hand are left to go
        // with their parent.
        std::vector<GameObject*> roots;
        for (auto& o : world.Objects())
            if (o->IsAlive() && !o->GetTransform().Parent()) roots.push_back(o.get());
        for (GameObject* o : roots) world.Destroy(o);
        // The frame lets the destruction take effect before objects of the same names are created
        // again. Without it, lookups by name could meet the old ones.
        world.Tick(Dt);
        TearDown();
        SetUp();
    }

    // A solid box straight ahead of the eye, its origin `distance` from the body's.
    GameObject* Target(const std::string& tag, float distance = 1.0f) {
        // The box reaches 0.1 each way from its origin, so at the default distance its near face
        // is 0.9 from the eye. The probe does not know about the target until the next tick.
        GameObject* t = world.CreateObject(tag + "Target");
        t->SetTag(tag);
        t->GetTransform().SetPosition({0, 0, distance});
        t->AddComponent<BoxCollider>()->SetSize({0.2f, 0.2f, 0.2f});
        return t;
    }

    // Picks up an item with this tag as the player does: looks at it and presses pick.
    GameObject* Carry(const std::string& tag) {
        GameObject* item = Target(tag);
        // Kinematic, so gravity does not pull the item out of view before it is picked up.
        item->AddComponent<Rigidbody>()->isKinematic = true;
        // The pick acts on what the probe saw in its last frame, so a tick has to come between
        // placing the item and pressing.
        world.Tick(Dt);
        probe->PickObjectFunction();
        world.Tick(Dt);
        return item;
    }

    // Looks at the target and presses the lock button, which only works while it is shown.
    void PressLock(GameObject* target) {
        // This tick lets the probe look ahead and decide whether to show the button. A wrong item
        // may therefore be refused by a hidden button or by the lock itself; both count as
        // refused. The target must already be standing in view.
        world.Tick(Dt);
        if (probe->LockButton->ActiveSelf()) probe->LocksFunction();
        world.Tick(Dt);
        (void)target;
    }

    bool Shown(const char* name) const {
        // A name that is not found counts as not shown, so a mistyped name makes an EXPECT_FALSE
        // pass unnoticed.
        GameObject* o = Named(world, name);
        return o && o->ActiveSelf();
    }

    // One world for the whole test. The pointers below do not own anything and are replaced
    // whenever SetUp() runs, so a copy taken before Again() is stale after it.
    World world;
    GameObject* body = nullptr;
    GameObject* hand = nullptr;
    D* probe = nullptr;
    ObjectRotator* rotator = nullptr;
    InputFieldScript* passwords = nullptr;
};

// ------------------------------------------------------------------ each lock, by item

struct LockCase {
    const char* label;
    const char* lockTag;
    const char* item;  // "" for an empty hand
    // The expected outcome. Each effect is compared with it, so a false row also checks that
    // nothing was opened, spawned or saved.
    bool works;
};

// Five locks with three rows each, one that works and two that do not. The keypad is the odd one
// out: it wants an empty hand and refuses whatever is carried.
const LockCase LockCases[] = {
    {"padlock, old key", "OldLock", "OldLockKey", true},
    {"padlock, key card", "OldLock", "Card", false},
    {"padlock, empty hand", "OldLock", "", false},
    {"card lock, key card", "CardLock", "Card", true},
    {"card lock, old key", "CardLock", "OldLockKey", false},
    {"card lock, empty hand", "CardLock", "", false},
    {"keypad, empty hand", "InputKeyLock", "", true},
    {"keypad, a cup", "InputKeyLock", "Pickable", false},
    {"keypad, cutter", "InputKeyLock", "Cutter", false},
    {"well, handle", "Handle", "HandleKey", true},
    {"well, cutter", "Handle", "Cutter", false},
    {"well, empty hand", "Handle", "", false},
    {"wire, cutter", "CutWire", "Cutter", true},
    {"wire, handle", "CutWire", "HandleKey", false},
    {"wire, empty hand", "CutWire", "", false},
};

TEST_F(LockFixture, EachLockWorksWithItsOwnItemOnly) {
    for (const LockCase& c : LockCases) {
        SCOPED_TRACE(c.label);
        Again();
        // An empty string's first character is the terminator, so those rows skip the pick-up and
        // leave item null.
        GameObject* item = *c.item ? Carry(c.item) : nullptr;
        if (item) {
            // Without this, a failed pick-up would turn a wrong-item row into an empty-hand row,
            // which could still pass.
            ASSERT_TRUE(probe->beingCarried);
        }
        // Created after the item is in hand, because both are placed at the same spot and would
        // hide each other.
        GameObject* lock = Target(c.lockTag);
        PressLock(lock);
        const std::string tag = c.lockTag;
        const SaveData disk = OnDisk();
        if (tag == "OldLock") {
            // The closed padlock is switched off and an open copy is spawned in its place. The
            // flag has to be set both in memory and on disk, which shows that opening saves at
            // once.
            EXPECT_EQ(!lock->ActiveSelf(), c.works);
            EXPECT_EQ(Named(world, "OpenPadlock") != nullptr, c.works);
            EXPECT_EQ(disk.OldLockUnlock, c.works);
            EXPECT_EQ(SaveData::Instance.OldLockUnlock, c.works);
        } else if (tag == "CardLock") {
            EXPECT_EQ(Shown("CardLockOpen"), c.works);
            EXPECT_EQ(disk.CardLockUnlock, c.works);
        } else if (tag == "InputKeyLock") {
            EXPECT_EQ(Shown("InputFieldPanel"), c.works);
            EXPECT_FALSE(disk.PasswordLockUnlock);  // the panel opens; the password opens the lock
        } else if (tag == "Handle") {
            EXPECT_EQ(Shown("FixedHandle"), c.works);
            EXPECT_EQ(Shown("BucketObject"), c.works);
        } else if (tag == "CutWire") {
            // Cutting swaps the two wire models, stops the blades and turns off their collider.
            // All four must change together, or the way would look open and still be blocked.
            EXPECT_EQ(Shown("CutWire"), c.works);
            EXPECT_EQ(Shown("CompleteWire"), !c.works);
            EXPECT_EQ(probe->WingsCollider->Enabled(), !c.works);
            EXPECT_EQ(rotator->RotarSpeed, c.works ? 0.0f : 360.0f);
        }
        // What opened something is kept in hand, except the handle, which is used up.
        const bool usedUp = c.works && tag == "Handle";
        if (item) {
            // The used handle is switched off, not destroyed, which is why its pointer can still
            // be read here.
            EXPECT_EQ(probe->beingCarried, !usedUp);
            EXPECT_EQ(item->ActiveSelf(), !usedUp);
        }
        // The wire keeps its button (a second cut does nothing more), and so does the keypad.
        if (c.works && tag != "CutWire" && tag != "InputKeyLock") {
            EXPECT_FALSE(Shown("LockButton"));
        }
        // No row opens more than one of the three locks the final door waits for.
        EXPECT_FALSE(Shown("FinalDoorOpenButton"));
    }
}

TEST_F(LockFixture, AfterThePadlockOpensItsPlaceOffersNoLockButton) {
    Carry("OldLockKey");
    GameObject* lock = Target("OldLock");
    PressLock(lock);
    // The rest of the test rests on this flag: it is what makes a second padlock at the same place
    // count as already open.
    ASSERT_TRUE(SaveData::Instance.OldLockUnlock);
    // The open copy has no collider here; a fresh probe of the same place finds nothing to open.
    GameObject* again = Target("OldLock");
    world.Tick(Dt);
    EXPECT_FALSE(Shown("LockButton"));
    EXPECT_EQ(probe->WhatINeed->text, "Unlocked!...");
    EXPECT_TRUE(probe->beingCarried);
    (void)again;
}

// ------------------------------------------------------------------ the final door

TEST_F(LockFixture, TheFinalDoorButtonShowsAtTheThirdLockInAnyOrder) {
    // Three of the six possible orders, chosen so that each lock comes first, second and last
    // once. Each of the three therefore gets to be the one that brings up the button.
    const std::vector<std::vector<std::string>> orders = {
        {"card", "password", "key"}, {"key", "card", "password"}, {"password", "key", "card"}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order[0] + "," + order[1] + "," + order[2]);
        Again();
        for (std::size_t i = 0; i < order.size(); ++i) {
            // Runs before each step, so it covers zero, one and two open locks.
            EXPECT_FALSE(Shown("FinalDoorOpenButton"));
            const std::string& step = order[i];
            if (step == "password") {
                // The keypad refuses a full hand, and the item from the step before is still held
                // because keys and cards are not used up.
                if (probe->beingCarried) probe->DropObjectFunction();
                PressLock(Target("InputKeyLock"));
                // The panel was opened by the press above. The typed text counts once Finish()
                // confirms it, and the following tick lets the panel pick up the result.
                passwords->OpenKeyBoard();
                TouchScreenKeyboard::Current()->Type(passwords->PasswordInForce());
                TouchScreenKeyboard::Current()->Finish();
                world.Tick(Dt);
            } else {
                if (probe->beingCarried) probe->DropObjectFunction();
                world.Tick(Dt);
                Carry(step == "card" ? "Card" : "OldLockKey");
                PressLock(Target(step == "card" ? "CardLock" : "OldLock"));
            }
        }
        EXPECT_TRUE(Shown("FinalDoorOpenButton"));
    }
}

TEST_F(LockFixture, TheEscapeSavesTheOnFootEndingFadesAndLoadsTheCutSceneAfterASecond) {
    // Both flags are set and saved as true first, so finding them false on disk afterwards proves
    // that the escape wrote them.
    SaveData::Instance.CarEndTrue = true;
    SaveData::Instance.ModeSelected = true;
    SaveLoad::SaveProgress();
    probe->EndFadePanel->AddComponent<Image>()->color = Color::Black();
    probe->EndFadePanel->AddComponent<ScreenFade>();
    LogCapture log;
    probe->FinalDoorOpenFunction();
    // On disk at once, before any frame.
    const SaveData disk = OnDisk();
    EXPECT_FALSE(disk.CarEndTrue);
    EXPECT_FALSE(disk.ModeSelected);
    EXPECT_FALSE(Shown("Hagwen"));
    EXPECT_FALSE(Shown("Grandpa"));
    EXPECT_TRUE(Shown("EndFadePanel"));
    EXPECT_EQ(probe->WhatINeed->text, "Cong.... Finally, You Leave this House!...");
    testing_support::RunFor(world, 0.5, Dt);
    // Halfway through the one-second wait the panel's alpha has to be about halfway as well.
    EXPECT_NEAR(probe->EndFadePanel->GetComponent<Image>()->color.a, 0.5f, 0.05f);
    EXPECT_NE(world.SceneBuildIndex(), 3);  // not yet
    // Brings the total to 1.05 s, just past the second. The load may still be pending or already
    // finished at that point, so either is accepted.
    testing_support::RunFor(world, 0.55, Dt);
    // The cut-scene scene is opened.
    EXPECT_TRUE(world.SceneLoadPending() || world.SceneBuildIndex() == 3) << world.SceneName();
}

TEST_F(LockFixture, ALevelWonDuringTheEscapeDoesNotFreezeIt) {
    LogCapture log;
    probe->FinalDoorOpenFunction();
    // The escape is already under way for a frame before time stops.
    world.Tick(Dt);
    world.GetTime().SetTimeScale(0);  // what a won level does
    // With a time scale of 0, scaled time stands still, so the wait can end only if it counts
    // unscaled time.
    testing_support::RunFor(world, 1.1, Dt);
    EXPECT_TRUE(world.SceneLoadPending() || world.SceneBuildIndex() == 3) << world.SceneName();
}

// ------------------------------------------------------------------ the password panel

struct KeyCase {
    const char* label;
    // A function and not a plain string, because which password is in force is known only after
    // the panel has started, and that happens anew for each row.
    std::function<std::string(InputFieldScript&)> typed;
    // How typing ends: the field is confirmed, the field is cancelled, or the panel's own button
    // is pressed while the text is still unconfirmed.
    enum { Confirm, Cancel, ButtonWhileOpen } end;
    bool opens;
    const char* feedback;
};

TEST_F(LockFixture, ThePasswordPanelOpensOnlyForThePasswordInForce) {
    // The other listed password is the next one in the list, wrapping round: with index 2 in
    // force, (2 + 1) % 3 gives index 0. It shows that being on the list is not enough.
    const KeyCase cases[] = {
        {"the password in force", [](InputFieldScript& p) { return p.PasswordInForce(); }, KeyCase::Confirm, true, ""},
        {"in the wrong case",
         [](InputFieldScript& p) {
             std::string s = p.PasswordInForce();
             // Flips the case of each letter: "HAGWEN" becomes "hagwen" and "cellar" becomes
             // "CELLAR".
             for (char& ch : s) ch = static_cast<char>(std::islower(static_cast<unsigned char>(ch)) ? std::toupper(ch) : std::tolower(ch));
             // "1987" has no letters and comes through unchanged, which would be the right
             // password, so it is made wrong as "1987x".
             return s == p.PasswordInForce() ? s + "x" : s;
         },
         KeyCase::Confirm, false, "Wrong Password..."},
        {"another listed password",
         [](InputFieldScript& p) { return p.Password[static_cast<std::size_t>((p.Value() + 1) % 3)]; }, KeyCase::Confirm,
         false, "Wrong Password..."},
        {"nothing typed", [](InputFieldScript&) { return std::string{}; }, KeyCase::Confirm, false, "Wrong Password..."},
        {"with a space after", [](InputFieldScript& p) { return p.PasswordInForce() + " "; }, KeyCase::Confirm, false,
         "Wrong Password..."},
        {"typed, then Escape", [](InputFieldScript& p) { return p.PasswordInForce(); }, KeyCase::Cancel, false, ""},
        {"confirm pressed while the field is open", [](InputFieldScript& p) { return p.PasswordInForce(); },
         KeyCase::ButtonWhileOpen, false, "Wrong Password..."},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.label);
        Again();
        probe->InputFieldPanel->SetActive(true);  // its field opens with it
        world.Tick(Dt);
        // Stops here if the field did not open with the panel, since there would be no keyboard to
        // type on below.
        ASSERT_TRUE(TouchScreenKeyboard::IsVisible());
        auto keyboard = TouchScreenKeyboard::Current();
        keyboard->Type(c.typed(*passwords));
        world.Tick(Dt);
        if (c.end == KeyCase::Confirm) keyboard->Finish();
        else if (c.end == KeyCase::Cancel) keyboard->Cancel();
        else passwords->compareStringFunction();  // nothing was confirmed yet
        world.Tick(Dt);
        // Memory and disk are checked apart, so a lock opened without being saved would fail.
        EXPECT_EQ(SaveData::Instance.PasswordLockUnlock, c.opens);
        EXPECT_EQ(OnDisk().PasswordLockUnlock, c.opens);
        // A wrong password leaves the panel up for another try; the right one and a cancel both
        // take it down.
        EXPECT_EQ(Shown("InputFieldPanel"), !c.opens && c.end != KeyCase::Cancel);  // Escape closes it too
        EXPECT_EQ(passwords->txt->text, c.feedback);
    }
}

TEST_F(LockFixture, EachSceneStartPutsOneListedPasswordInForceAndTheNoteShowsIt) {
    std::vector<int> seen(3, 0);
    // With an even pick, the chance that some password is never chosen in 60 runs is about 3 *
    // (2/3)^60, less than one in ten billion, so the count check at the end does not fail by luck.
    for (int run = 0; run < 60; ++run) {
        World other;
        GameObject* panel = other.CreateObject("Panel");
        auto* p = panel->AddComponent<InputFieldScript>();
        p->Password = {"HAGWEN", "cellar", "1987"};
        GameObject* note = other.CreateObject("Note");
        auto* words = note->AddComponent<PasswordNote>();
        // Wired before the first tick, so the note can read the panel's choice whichever of the
        // two starts first.
        words->Panel = p;
        other.Tick(Dt);
        // The two range checks also guard the index into the tally below.
        ASSERT_GE(p->Value(), 0);
        ASSERT_LT(p->Value(), 3);
        ++seen[static_cast<std::size_t>(p->Value())];
        EXPECT_NE(words->Words().find(p->PasswordInForce()), std::string::npos);
    }
    for (int n : seen) EXPECT_GT(n, 0);
}

TEST_F(LockFixture, ThePanelsCloseButtonClosesAnOpenFieldWithIt) {
    probe->InputFieldPanel->SetActive(true);
    world.Tick(Dt);
    passwords->OpenKeyBoard();
    // The right password, but never confirmed: closing the panel must drop it and not accept it.
    TouchScreenKeyboard::Current()->Type(passwords->PasswordInForce());
    passwords->ClosePanel();
    world.Tick(Dt);
    EXPECT_FALSE(TouchScreenKeyboard::IsVisible());
    EXPECT_FALSE(Shown("InputFieldPanel"));
    EXPECT_FALSE(SaveData::Instance.PasswordLockUnlock);
}

// ------------------------------------------------------------------ the blades

TEST(ObjectRotatorTest, TurnsAboutItsAxisKeepingTheOtherAnglesAndStopsAtZero) {
    struct Case {
        ObjectRotator::Axis axis;
        float speed;
        float seconds;
        float degree;  // expected angle about the axis, within (-360, 360)
    };
    // The angle wraps at a full turn and keeps its sign: 400 degrees becomes 40, and -400 becomes
    // -40, not 320.
    const Case cases[] = {{ObjectRotator::Axis::X, 90, 1.0f, 90},   {ObjectRotator::Axis::Y, -90, 1.0f, -90},
                          {ObjectRotator::Axis::Z, 400, 1.0f, 40},  {ObjectRotator::Axis::Z, -400, 1.0f, -40},
                          {ObjectRotator::Axis::Y, 0, 1.0f, 0}};
    for (const Case& c : cases) {
        World world;
        GameObject* o = world.CreateObject("Blades");
        o->GetTransform().SetLocalEulerAngles({10, 20, 30});
        auto* r = o->AddComponent<ObjectRotator>();
        r->RotateAxis = c.axis;
        r->RotarSpeed = c.speed;
        // A frame of no length starts the component without turning it, so the timed run alone
        // decides the angle.
        world.Tick(0.0f);
        testing_support::RunFor(world, c.seconds, 0.05f);
        EXPECT_NEAR(r->RotateDegree(), c.degree, 0.05f);
        Vec3 expected(10, 20, 30);
        // The turned axis counts from zero and its starting angle is dropped: with speed 0 about
        // Y, the expected angles are (10, 0, 30), not (10, 20, 30).
        expected[static_cast<int>(c.axis)] = c.degree;
        const Quat want = Math::Euler(expected);
        const Quat got = o->GetTransform().LocalRotation();
        // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1;
        // the absolute value accepts both.
        EXPECT_NEAR(std::abs(glm::dot(want, got)), 1.0f, 1e-4f);
    }
}

// ------------------------------------------------------------------ the task panel

TEST_F(LockFixture, TheHintButtonWithNoRouteKnownTogglesThePanelAlone) {
    // The blank save leaves both route flags false, so the presses do nothing but open, close and
    // open the panel.
    for (bool shown : {true, false, true}) {
        probe->AdOrHintFunction();
        EXPECT_EQ(Shown("TaskPanel"), shown);
        EXPECT_FALSE(Shown("DoorTaskPanel"));
        EXPECT_FALSE(Shown("DoorAdButton"));  // sections untouched
    }
}

TEST_F(LockFixture, TheHintButtonWithOnlyTheCarKnownShowsTheCarTicksAndTheDoorAdvert) {
    // Set in memory without saving, since the panel reads the live save. The fuel flag stays at
    // its default and its tick must stay hidden.
    SaveData::Instance.CarTaskCheck = true;
    SaveData::Instance.BatteryPlace = true;
    probe->AdOrHintFunction();
    EXPECT_TRUE(Shown("TaskPanel"));
    EXPECT_TRUE(Shown("CarTaskPanel"));
    EXPECT_FALSE(Shown("CarAdButton"));
    EXPECT_TRUE(Shown("CarBatteryTick"));
    EXPECT_FALSE(Shown("CarFuelTick"));
    EXPECT_FALSE(Shown("DoorTaskPanel"));
    // A route not yet known shows its advert button in place of its section.
    EXPECT_TRUE(Shown("DoorAdButton"));
    probe->AdOrHintFunction();
    EXPECT_FALSE(Shown("TaskPanel"));
}

TEST_F(LockFixture, TheDoorSectionTicksFollowTheLocksOnEachOpening) {
    SaveData::Instance.DoorTaskCheck = true;
    SaveData::Instance.CardLockUnlock = true;
    probe->AdOrHintFunction();
    EXPECT_TRUE(Shown("DoorTaskPanel"));
    EXPECT_TRUE(Shown("DoorCardTick"));
    EXPECT_FALSE(Shown("DoorPasswordTick"));
    EXPECT_FALSE(Shown("DoorKeyTick"));
    EXPECT_TRUE(Shown("CarAdButton"));
    // Ticks are worked out when the panel opens, so it is closed here, the padlock flag is set,
    // and the next press has to show the new tick.
    probe->AdOrHintFunction();
    SaveData::Instance.OldLockUnlock = true;
    probe->AdOrHintFunction();
    EXPECT_TRUE(Shown("TaskPanel"));
    EXPECT_TRUE(Shown("DoorKeyTick"));
}

// ------------------------------------------------------------------ the windows

TEST_F(LockFixture, AWindowPassageStandsThePlayerOnTheFloorAtTheAnchorFacingItsWay) {
    // A floor with its top at y = 0 under both anchors, the anchors on it.
    GameObject* floor = world.CreateObject("Floor");
    // The slab is 0.5 thick, so its centre at -0.25 puts the top at 0. It spans z from 15 to 25,
    // which covers the anchors at 19 and 21 but not the walker's start at z = 0.
    floor->GetTransform().SetPosition({0, -0.25f, 20});
    floor->AddComponent<BoxCollider>()->SetSize({10, 0.5f, 10});
    GameObject* walker = world.CreateObject("Walker");
    auto* capsule = walker->AddComponent<CharacterController>();
    capsule->SetRadius(0.3f);
    capsule->SetHeight(1.6f);
    walker->GetTransform().SetPosition({0, 5, 0});
    // A separate body from the one carrying the eye, so moving him leaves the probe's view alone.
    probe->Player = walker;
    struct Case {
        const char* label;
        void (D::*press)();
        Vec3 at;
        float yaw;
    };
    GameObject* outside = world.CreateObject("WindowOutPoint");
    outside->GetTransform().SetPositionAndRotation({1, 0, 21}, Math::Euler({0, 0, 0}));
    GameObject* inside = world.CreateObject("WindowEnterPoint");
    inside->GetTransform().SetPositionAndRotation({1, 0, 19}, Math::Euler({0, 180, 0}));
    probe->WindowOutPoint = outside;
    probe->WindowEnterPoint = inside;
    world.Tick(Dt);
    // The names cross over: WindowEnterFunction leads to WindowOutPoint, and WindowOutFunction
    // leads to WindowEnterPoint. The second case starts from where the first one left him.
    for (const Case& c : {Case{"out through the window", &D::WindowEnterFunction, {1, 0, 21}, 0},
                          Case{"back in", &D::WindowOutFunction, {1, 0, 19}, 180}}) {
        SCOPED_TRACE(c.label);
        (probe->*c.press)();
        // Read with no tick in between, so the press itself has to move him.
        const Vec3 placed = walker->GetTransform().Position();
        EXPECT_NEAR(placed.x, c.at.x, 1e-4f);
        EXPECT_NEAR(placed.z, c.at.z, 1e-4f);
        // The capsule's bottom on the floor, not sunk into it.
        EXPECT_NEAR(placed.y - 0.8f, 0.0f, 0.1f);
        // Half the capsule's height of 1.6 is 0.8. Together with the check above, its bottom may
        // hover up to 0.1 over the floor but may not start below it.
        EXPECT_GE(placed.y - 0.8f, 0.0f);
        // Walking on from there keeps him on the floor.
        for (int i = 0; i < 30; ++i) {
            // Thirty moves of 0.2 add up to 6 units downwards. Without a floor under him he would
            // end far below 0; with it, his centre has to stay above 0.7.
            capsule->Move({0, -0.2f, 0});
            world.Tick(Dt);
        }
        EXPECT_GT(walker->GetTransform().Position().y, 0.7f);
        EXPECT_NEAR(std::abs(glm::dot(walker->GetTransform().Rotation(), Math::Euler({0, c.yaw, 0}))), 1.0f, 1e-4f);
    }
}

}  // namespace
