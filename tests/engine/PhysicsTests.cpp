// Physics: bodies falling and switching mode, trigger and collision callbacks (once per
// contact, safe to destroy from), ray casts and overlaps with their masks and the
// trigger setting.
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "engine/EngineTypes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;

namespace {

// Counts the hooks it receives and remembers who was on the other side.
class ContactLog : public Component {
public:
    // The handlers add one per call, so a contact reported twice shows up as a 2. Contacts in
    // progress are not counted.
    int enters = 0, exits = 0, collisions = 0;
    // A copy of the name, not a pointer, so it can still be read after the other object has been
    // destroyed.
    std::string lastOther;
    Collision lastCollision;
    // Optional extra action for OnTriggerEnter; left empty, the log only counts.
    std::function<void(ContactLog&, Collider&)> onEnter;
    void OnTriggerEnter(Collider& other) override {
        ++enters;
        lastOther = other.GetGameObject().Name();
        // Runs last because the action may destroy this component or the other object. The count
        // and the name are already stored by then, and no member is touched afterwards.
        if (onEnter) onEnter(*this, other);
    }
    void OnTriggerExit(Collider& other) override {
        ++exits;
        lastOther = other.GetGameObject().Name();
    }
    void OnCollisionEnter(Collision& c) override {
        ++collisions;
        lastOther = c.gameObject->Name();
        // Keeps a copy because c belongs to the caller. The tests read the contacts and the
        // relative velocity long after the step has ended.
        lastCollision = c;
    }
};

// GoogleTest builds a new fixture for each test, so each one starts with an empty world and a
// clock of its own. The world member is constructed before SetUp runs.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        // Runs before every test in the process, so registering the same types again has to be
        // harmless.
        RegisterEngineTypes();
        }
    void TearDown() override {
        Log::SetConsole(true);
    }

    // Makes a box centred on position, with size as its full extents. Without a Rigidbody it is a
    // static collider; pass the result to Body to make it move.
    GameObject* Box(const std::string& name, Vec3 position, Vec3 size, bool trigger = false) {
        GameObject* o = world.CreateObject(name);
        o->GetTransform().SetPosition(position);
        auto* box = o->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return o;
    }
    // The slab is 1 thick and centred at -0.5, so its top lies at y = 0. A unit crate therefore
    // rests with its centre at y = 0.5, the height several tests compare with.
    GameObject* Floor() { return Box("Floor", {0, -0.5f, 0}, {40, 1, 40}); }
    Rigidbody* Body(GameObject* o) { return o->AddComponent<Rigidbody>(); }
    void Run(float seconds) {
        // Adding 0.5 before the cast rounds to the nearest step count, so a quotient just under a
        // whole number does not lose a step. Run(3) gives 150 ticks and Run(0.02f) gives exactly
        // one.
        for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) world.Tick(0.02f);
    }

    World world;
};

TEST_F(PhysicsTest, FallingBoxLandsOnTheFloorAndCollidesOnce) {
    Floor()->AddComponent<ContactLog>();
    // The underside starts 2.5 units above the floor. At 9.81 units/s² the fall takes about 0.71
    // s, since sqrt(2 * 2.5 / 9.81) = 0.714, which leaves over two seconds of Run(3) for resting
    // contact that must not be counted again.
    GameObject* crate = Box("Crate", {0, 3, 0}, {1, 1, 1});
    Body(crate);
    auto* log = crate->AddComponent<ContactLog>();
    Run(3);
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(crate->GetComponent<Rigidbody>()->velocity.y, 0, 0.05f);
    EXPECT_EQ(log->collisions, 1);
    EXPECT_EQ(log->lastOther, "Floor");
    EXPECT_LT(log->lastCollision.relativeVelocity.y, -5);  // hit at about 7 units/s
    ASSERT_FALSE(log->lastCollision.contacts.empty());
    EXPECT_GT(log->lastCollision.contacts[0].normal.y, 0.9f);  // pushing the crate up
    // The floor has no Rigidbody, yet it gets the callback too: one moving side is enough for both
    // objects to be told.
    EXPECT_EQ(world.Find("Floor")->GetComponent<ContactLog>()->collisions, 1);
}

TEST_F(PhysicsTest, NoStepWhileTimeStandsStill) {
    Floor();
    GameObject* crate = Box("Crate", {0, 3, 0}, {1, 1, 1});
    Body(crate);
    world.GetTime().timeScale = 0;
    // Fifty ticks with a scale of 0. World::Tick is still called, so this checks that physics
    // follows the scaled time and not the number of ticks.
    Run(1);
    EXPECT_FLOAT_EQ(crate->GetTransform().Position().y, 3);
    world.GetTime().timeScale = 1;
    Run(0.2f);
    EXPECT_LT(crate->GetTransform().Position().y, 3);
}

TEST_F(PhysicsTest, BodySwitches) {
    Floor();
    GameObject* crate = Box("Crate", {0, 5, 0}, {1, 1, 1});
    Rigidbody* rb = Body(crate);

    // With gravity off only the velocity moves the crate: 50 steps of 0.02 s at 1 unit/s carry it
    // from x = 0 to x = 1, and y must stay at 5.
    rb->useGravity = false;
    rb->velocity = {1, 0, 0};
    Run(1);
    EXPECT_NEAR(crate->GetTransform().Position().x, 1, 0.03f);
    EXPECT_NEAR(crate->GetTransform().Position().y, 5, 1e-4f);

    // Kinematic: stays where its transform says, whatever its velocity.
    rb->isKinematic = true;
    // The velocity from the phase before is not cleared here, so a body that still obeyed it would
    // drift away from x = 3.
    crate->GetTransform().SetPosition({3, 4, 0});
    Run(1);
    EXPECT_NEAR(crate->GetTransform().Position().x, 3, 1e-5f);
    EXPECT_NEAR(crate->GetTransform().Position().y, 4, 1e-5f);

    // Back to simulated with gravity: falls from where it was put, at rest.
    rb->isKinematic = false;
    rb->useGravity = true;
    rb->velocity = Vec3(0);
    Run(0.5f);
    // Half a second of free fall from y = 4 covers about 1.2 units, which leaves the crate near
    // 2.8, below the limit of 3.
    EXPECT_LT(crate->GetTransform().Position().y, 3.0f);
    EXPECT_NEAR(crate->GetTransform().Position().x, 3, 1e-3f);

    // A velocity change ignores mass; a force is spread over the step.
    rb->useGravity = false;
    rb->mass = 4;
    rb->velocity = Vec3(0);
    // One step with the new mass and the zero velocity in place, before any push is added. The
    // expected sum below starts from this state.
    Run(0.02f);
    rb->AddForce({0, 0, 2}, ForceMode::VelocityChange);
    rb->AddForce({0, 0, 40}, ForceMode::Force);  // 10 units/s² for one step
    Run(0.02f);
    // The velocity change adds 2 whatever the mass. The force adds 40 / 4 * 0.02 = 0.2, which
    // makes 2.2. If mass also divided the velocity change, the result would be 0.7.
    EXPECT_NEAR(rb->velocity.z, 2.2f, 1e-3f);

    // Frozen rotation: a spin does not take.
    rb->freezeRotation = true;
    rb->angularVelocity = {0, 5, 0};
    Run(0.2f);
    // Quat takes w first, so (1, 0, 0, 0) is the identity, the rotation the crate has had since it
    // was created.
    EXPECT_NEAR(Math::Angle(crate->GetTransform().Rotation(), Quat(1, 0, 0, 0)), 0, 1e-3f);
}

TEST_F(PhysicsTest, KinematicBodyPushesAndWakesARestingBody) {
    Floor();
    GameObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    Body(crate);
    Run(4);  // long enough to fall asleep
    GameObject* door = Box("Door", {-2, 1, 0}, {0.2f, 2, 2});
    Body(door)->isKinematic = true;
    for (int i = 0; i < 75; ++i) {
        // Moves the door 0.02 units per 0.02 s tick, or 1 unit/s. Its leading face starts at x =
        // -1.9 and reaches the crate's side at -0.5 when i = 70, so only the last few ticks push.
        door->GetTransform().SetPosition({-2 + 0.02f * static_cast<float>(i), 1, 0});
        world.Tick(0.02f);
    }
    // The door's face reached x = -0.42; the crate (half a unit wide) was shoved ahead of it.
    EXPECT_GT(crate->GetTransform().Position().x, -0.42f + 0.5f - 0.05f);
    // The last position set is -2 + 0.02 * 74 = -0.52. The crate's resistance must not hold back a
    // kinematic body.
    EXPECT_NEAR(door->GetTransform().Position().x, -0.52f, 1e-4f);
}

TEST_F(PhysicsTest, CollisionDetectionOffFallsThroughAndIsNotHit) {
    Floor();
    GameObject* crate = Box("Crate", {0, 2, 0}, {1, 1, 1});
    Rigidbody* rb = Body(crate);
    rb->detectCollisions = false;
    RaycastHit hit;
    // The crate lies between the ray's start and the floor, so hitting the floor shows that
    // queries skip a body with detection off, just as contacts do.
    ASSERT_TRUE(Physics::Raycast(world, {0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject->Name(), "Floor");
    // Long enough to fall about 11 units, which puts the crate well below the underside of the
    // floor at y = -1.
    Run(1.5f);
    EXPECT_LT(crate->GetTransform().Position().y, -2);
    rb->detectCollisions = true;  // takes effect with the next step
    rb->useGravity = false;
    // Gravity and speed are cleared so that the crate is still close by when the ray is cast after
    // the next tick.
    rb->velocity = Vec3(0);
    world.Tick(0.02f);
    // The ray starts 5 above the crate's centre, so its top face is 4.5 away and within the 5.6
    // limit. That start is already below the floor, which therefore cannot block the ray.
    ASSERT_TRUE(Physics::Raycast(world, crate->GetTransform().Position() + Vec3(0, 5, 0), {0, -1, 0}, hit, 5.6f));
    EXPECT_EQ(hit.gameObject, crate);
}

TEST_F(PhysicsTest, ABodyNeverTouchesThePartsOnItAndStillMeetsWhatItIsMovedInto) {
    // The wall's near face is at z = -2.85 and the car's front at z = -2, so the car begins with a
    // gap of 0.85.
    Box("Wall", {0, 1, -3}, {3, 2, 0.3f});
    GameObject* car = Box("Car", {0, 1, 0}, {1.6f, 0.5f, 4});
    Rigidbody* rb = Body(car);
    rb->useGravity = false;
    rb->freezeRotation = true;
    // A part inside the body's box and one sticking out of it, each with its own collider.
    GameObject* inside = world.CreateObject("Bay", &car->GetTransform());
    inside->GetTransform().SetLocalPosition({0, 0.1f, -1.4f});
    inside->AddComponent<BoxCollider>()->SetSize({1.2f, 0.4f, 1});
    // The roof's box spans 0.2 to 0.8 above the car's centre while the car's own box ends at 0.25.
    // The two overlap, and solving that as a contact would push the car.
    GameObject* roof = world.CreateObject("Roof", &car->GetTransform());
    roof->GetTransform().SetLocalPosition({0, 0.5f, 0});
    roof->AddComponent<BoxCollider>()->SetSize({1.5f, 0.6f, 1.5f});
    auto* log = car->AddComponent<ContactLog>();
    // Ten steps without any input. Contacts between the car and its parts would show here as a
    // collision count or as drift.
    Run(0.2f);
    EXPECT_EQ(log->collisions, 0);
    EXPECT_NEAR(car->GetTransform().Position().z, 0, 1e-4);  // not pushed by its own parts
    // At 0.035 per tick the gap of 0.85 closes after about 25 ticks, so 60 is only an upper bound.
    // The loop ends on the first collision, before further moves drive the car deeper into the
    // wall.
    for (int i = 0; i < 60 && log->collisions == 0; ++i) {
        car->GetTransform().Translate({0, 0, -0.035f});
        world.Tick(0.02f);
    }
    EXPECT_EQ(log->collisions, 1);
    EXPECT_EQ(log->lastOther, "Wall");
}

// Both objects keep a log, which checks that a trigger contact is reported to the trigger and to
// the visitor alike, and never as a collision.
TEST_F(PhysicsTest, TriggerEnterAndExitOncePerVisit) {
    GameObject* volume = Box("Volume", {0, 0, 0}, {2, 2, 2}, true);
    volume->SetTag("Bell");
    auto* volumeLog = volume->AddComponent<ContactLog>();
    GameObject* walker = Box("Walker", {-5, 0, 0}, {0.5f, 0.5f, 0.5f});
    Body(walker)->isKinematic = true;
    auto* walkerLog = walker->AddComponent<ContactLog>();
    // Two passes through the volume, moved by the transform.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i <= 100; ++i) {
            // The boxes overlap while the walker's x lies within 1.25 of the centre (1 + 0.25). It
            // comes in between i = 37 (-1.3) and i = 38 (-1.2). The second pass jumps from 5 back
            // to -5, outside at both ends, so the jump is no visit.
            walker->GetTransform().SetPosition({-5 + 0.1f * static_cast<float>(i), 0, 0});
            world.Tick(0.02f);
        }
    EXPECT_EQ(volumeLog->enters, 2);
    EXPECT_EQ(volumeLog->exits, 2);
    EXPECT_EQ(volumeLog->lastOther, "Walker");
    EXPECT_EQ(walkerLog->enters, 2);
    EXPECT_EQ(walkerLog->exits, 2);
    EXPECT_EQ(walkerLog->collisions, 0);
}

TEST_F(PhysicsTest, TriggersNeedSomethingThatMoves) {
    // Two static colliders overlapping never report; a trigger riding on a falling body does.
    auto* staticLog = Box("Volume", {0, 0.5f, 0}, {2, 2, 2}, true)->AddComponent<ContactLog>();
    Floor();
    GameObject* item = Box("Item", {5, 3, 0}, {0.5f, 0.5f, 0.5f});
    auto* sense = item->AddComponent<BoxCollider>();
    sense->SetIsTrigger(true);
    // The trigger reaches 0.4 below the item's centre and the solid box only 0.25. The trigger
    // meets the floor first and still overlaps it once the item has come to rest.
    sense->SetSize({0.8f, 0.8f, 0.8f});
    Body(item);
    auto* itemLog = item->AddComponent<ContactLog>();
    Run(3);
    // The volume spans y = -0.5 to 1.5 and so overlaps the floor from the start, but neither has a
    // Rigidbody. The item falls at x = 5, outside the volume.
    EXPECT_EQ(staticLog->enters, 0);
    EXPECT_EQ(itemLog->enters, 1);  // its trigger met the floor, once
    // At rest the trigger still dips 0.15 into the floor, so the visit has not ended. Settling
    // must not produce an exit followed by a second enter.
    EXPECT_EQ(itemLog->exits, 0);
    // This one comes from the solid box. The trigger on the same body adds no collision of its
    // own.
    EXPECT_EQ(itemLog->collisions, 1);
}

TEST_F(PhysicsTest, BodiesWithOnlyATriggerStillMoveAndSense) {
    // A walker sensed by a door volume only through its own trigger, carried by a kinematic body.
    auto* doorLog = Box("DoorSensor", {0, 1, 0}, {2, 2, 1}, true)->AddComponent<ContactLog>();
    GameObject* enemy = Box("Enemy", {0, 1, -5}, {0.6f, 1.8f, 0.6f}, true);
    // The enemy's underside is at y = 0.1, so it passes above the floor and meets only the sensor.
    Body(enemy)->isKinematic = true;
    // And a simulated body with nothing solid on it falls through the floor.
    Floor();
    GameObject* ghost = Box("Ghost", {5, 3, 0}, {1, 1, 1}, true);
    Body(ghost);
    for (int i = 0; i <= 100; ++i) {
        // The enemy overlaps the sensor while its z is within 0.8 of 0 (0.3 + 0.5). Going from -5
        // to 5 crosses that range once, with room on both sides.
        enemy->GetTransform().SetPosition({0, 1, -5 + 0.1f * static_cast<float>(i)});
        world.Tick(0.02f);
    }
    EXPECT_EQ(doorLog->enters, 1);
    EXPECT_EQ(doorLog->exits, 1);
    EXPECT_EQ(doorLog->lastOther, "Enemy");
    // The loop lasts 101 ticks, about 2 s, in which a free fall covers some 20 units. The floor at
    // y = 0 must not have slowed it.
    EXPECT_LT(ghost->GetTransform().Position().y, -5);
}

// Each case runs its action inside OnTriggerEnter, while the step is still delivering events. The
// main check is that the remaining events and later ticks get through without touching what was
// removed.
TEST_F(PhysicsTest, DestroyingOrDeactivatingInsideACallbackIsSafe) {
    struct Case {
        const char* name;
        std::function<void(ContactLog&, Collider&)> act;
    };
    const std::vector<Case> cases = {
        {"destroy other", [](ContactLog& self, Collider& other) { self.GetWorld().Destroy(&other.GetGameObject()); }},
        {"destroy self", [](ContactLog& self, Collider&) { self.GetWorld().Destroy(&self.GetGameObject()); }},
        {"destroy both", [](ContactLog& self, Collider& other) {
             // The volume goes last, because self is the component whose handler is running and is
             // needed for both calls.
             self.GetWorld().Destroy(&other.GetGameObject());
             self.GetWorld().Destroy(&self.GetGameObject());
         }},
        {"deactivate other", [](ContactLog&, Collider& other) { other.GetGameObject().SetActive(false); }},
        {"disable own collider", [](ContactLog& self, Collider&) { self.GetComponent<Collider>()->SetEnabled(false); }},
        {"destroy the other collider only", [](ContactLog& self, Collider& other) { self.GetWorld().Destroy(&other); }},
        {"load another scene at once", [](ContactLog& self, Collider&) {
             // Replaces the scene in the middle of the callback instead of waiting for the tick to
             // end, so the volume and the crates can disappear while their events are being
             // delivered.
             self.GetWorld().LoadSceneNow(testing_support::Fixture("scenes/RoundTrip.json"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A world for each case, since the actions destroy objects or load a scene. The fixture's
        // own world is not used here.
        World w;
        GameObject* volume = w.CreateObject("Volume");
        auto* box = volume->AddComponent<BoxCollider>();
        box->SetIsTrigger(true);
        box->SetSize({4, 4, 4});
        // Held as a Ref because several cases destroy the volume. It can be tested after the
        // ticks, where a raw pointer would give no sign that its target is gone.
        Ref<ContactLog> volumeLog = volume->AddComponent<ContactLog>();
        int enters = 0;
        // Captures enters and c by reference. Both outlive the ticks below, which are the only
        // calls that fire the hook.
        volumeLog->onEnter = [&](ContactLog& self, Collider& other) {
            ++enters;
            c.act(self, other);
        };
        // Three bodies enter at once, so the step has more events after the first.
        for (int i = 0; i < 3; ++i) {
            GameObject* o = w.CreateObject("Crate" + std::to_string(i));
            // The crates stand at x = -1, 0 and 1 and are 0.5 wide, so they do not touch each
            // other. All start 0.75 above the volume's top at y = 2 and reach it in the same step.
            o->GetTransform().SetPosition({static_cast<float>(i) - 1, 3, 0});
            o->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
            o->AddComponent<Rigidbody>();
            o->AddComponent<ContactLog>();
        }
        for (int i = 0; i < 150; ++i) w.Tick(0.02f);
        // Only a lower bound, because an action that removes the volume or its collider can cut
        // off the crates that follow the first.
        EXPECT_GE(enters, 1);
        if (volumeLog) {
            // Three seconds of falling carries any crate that is left far below the volume's
            // underside at y = -2. Removing or disabling one side must end the contact without a
            // late exit.
            EXPECT_EQ(volumeLog->exits, 0);
        }
    }
}

// Four boxes stand one behind the other on the z axis, and each case filters out some of them. The
// nearest one left has to be the hit.
TEST_F(PhysicsTest, RaycastMasksAndTriggerSetting) {
    const int player = 8;
    // Every box is 1 deep, so its near face is half a unit before its centre: Ignored at 2.5,
    // NearTrigger at 4.5, Body at 6.5 and Wall at 9.5. These are the distances in the table.
    GameObject* wall = Box("Wall", {0, 0, 10}, {4, 4, 1});
    GameObject* near = Box("NearTrigger", {0, 0, 5}, {4, 4, 1}, true);
    GameObject* ignored = Box("Ignored", {0, 0, 3}, {4, 4, 1});
    ignored->SetLayer(Layers::IgnoreRaycast);
    GameObject* body = Box("Body", {0, 0, 7}, {4, 4, 1});
    body->SetLayer(player);
    (void)wall;
    (void)near;
    struct Case {
        const char* name;
        // Bit n admits layer n, so 1u << 8 lets through only the Body box.
        std::uint32_t mask;
        QueryTriggerInteraction triggers;
        // Counts only when triggers is UseGlobal. The Ignore and Collide rows set it to the
        // opposite of what they ask for, to show that the query wins.
        bool globalTriggers;
        float length;
        const char* expected;  // nullptr: no hit
        float distance;
    };
    const std::uint32_t all = Layers::Everything;
    const std::vector<Case> cases = {
        {"default mask hits the trigger first", Layers::DefaultRaycastMask, QueryTriggerInteraction::UseGlobal, true,
         Infinity, "NearTrigger", 4.5f},
        {"global setting off skips triggers", Layers::DefaultRaycastMask, QueryTriggerInteraction::UseGlobal, false,
         Infinity, "Body", 6.5f},
        {"query overrides the setting (ignore)", Layers::DefaultRaycastMask, QueryTriggerInteraction::Ignore, true,
         Infinity, "Body", 6.5f},
        {"query overrides the setting (collide)", Layers::DefaultRaycastMask, QueryTriggerInteraction::Collide, false,
         Infinity, "NearTrigger", 4.5f},
        {"everything includes Ignore Raycast", all, QueryTriggerInteraction::UseGlobal, true, Infinity, "Ignored",
         2.5f},
        {"mask without the player layer", Layers::DefaultRaycastMask & ~(1u << player),
         QueryTriggerInteraction::Ignore, true, Infinity, "Wall", 9.5f},
        {"only the player layer", 1u << player, QueryTriggerInteraction::UseGlobal, true, Infinity, "Body", 6.5f},
        {"too short", Layers::DefaultRaycastMask, QueryTriggerInteraction::Ignore, true, 6.4f, nullptr, 0},
        {"just long enough", Layers::DefaultRaycastMask, QueryTriggerInteraction::Ignore, true, 6.6f, "Body", 6.5f},
        {"empty mask", 0, QueryTriggerInteraction::Collide, true, Infinity, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting stays with the world from one case to the next, so each case sets it again.
        Physics::SetQueriesHitTriggers(world, c.globalTriggers);
        RaycastHit hit;
        // The direction is 2 long here and 1 in the call below. Distances and the length limit
        // must come out in world units either way, or the rows for 6.4 and 6.6 would fail.
        bool any = Physics::Raycast(world, {0, 0, 0}, {0, 0, 2}, hit, c.length, c.mask, c.triggers);
        ASSERT_EQ(any, c.expected != nullptr);
        EXPECT_EQ(Physics::Raycast(world, {0, 0, 0}, {0, 0, 1}, c.length, c.mask, c.triggers), any);
        // Nothing was hit, so hit has nothing to compare, and c.expected is a null pointer that
        // must not be compared with a string.
        if (!any) continue;
        EXPECT_EQ(hit.gameObject->Name(), c.expected);
        EXPECT_EQ(hit.collider, hit.gameObject->GetComponent<Collider>());
        EXPECT_EQ(hit.transform, &hit.gameObject->GetTransform());
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // The ray runs along +z from the origin, so the z of the hit point equals the distance
        // travelled.
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
    }
}

TEST_F(PhysicsTest, RaycastSeesMovedStaticCollidersAndBodyChildren) {
    GameObject* door = Box("Door", {0, 0, 5}, {2, 2, 0.2f});
    RaycastHit hit;
    // Cast before the first tick: a new collider must be visible to queries without a step. The
    // near face is at 5 - 0.1 = 4.9.
    ASSERT_TRUE(Physics::Raycast(world, {0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.9f, 1e-3f);
    door->GetTransform().SetPosition({0, 0, 3});
    world.Tick(0.02f);
    ASSERT_TRUE(Physics::Raycast(world, {0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 2.9f, 1e-3f);
    door->GetTransform().SetLocalScale({1, 1, 10});  // now 2 units thick
    world.Tick(0.02f);
    ASSERT_TRUE(Physics::Raycast(world, {0, 0, 0}, {0, 0, 1}, hit));
    // The depth is now 0.2 * 10 = 2, so the near face is at 3 - 1 = 2. The scale of the transform
    // has to reach the collider's shape.
    EXPECT_NEAR(hit.distance, 2.0f, 1e-3f);

    // A body with two solid colliders: the hit names the one it struck.
    GameObject* cart = world.CreateObject("Cart");
    cart->GetTransform().SetPosition({10, 0, 0});
    cart->AddComponent<BoxCollider>();
    auto* bumper = cart->AddComponent<SphereCollider>();
    // The sphere's front lies 1.5 before the cart's centre, so a ray starting at z = -5 meets it
    // after 3.5 units.
    bumper->SetCenter({0, 0, -1});
    bumper->SetRadius(0.5f);
    auto* rb = cart->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    ASSERT_TRUE(Physics::Raycast(world, {10, 0, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, bumper);
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
}

TEST_F(PhysicsTest, RayFromInsideAColliderPassesOutOfIt) {
    // The ground probe of a body starts inside the body's own capsule.
    Floor();
    GameObject* body = world.CreateObject("Body");
    body->GetTransform().SetPosition({0, 1.05f, 0});
    body->AddComponent<CapsuleCollider>();
    RaycastHit hit;
    // The floor is 1.05 below the start, just inside the limit of 1.1. A hit on the surrounding
    // capsule would be reported in its place.
    ASSERT_TRUE(Physics::Raycast(world, {0, 1.05f, 0}, {0, -1, 0}, hit, 1.1f));
    EXPECT_EQ(hit.gameObject->Name(), "Floor");
    // From 1.2 up the floor is out of reach, so the ray must hit nothing at all. This also shows
    // that the capsule is not counted on the way out.
    EXPECT_FALSE(Physics::Raycast(world, {0, 1.2f, 0}, {0, -1, 0}, 1.1f));
}

TEST_F(PhysicsTest, OverlapSphereByLayerMask) {
    const int player = 8, enemy = 9;
    Box("Wall", {0, 0, 0}, {1, 1, 1});
    Box("Player", {3, 0, 0}, {1, 1, 1})->SetLayer(player);
    Box("Far", {20, 0, 0}, {1, 1, 1})->SetLayer(player);
    Box("Enemy", {0, 0, 3}, {1, 1, 1})->SetLayer(enemy);
    Box("Sensor", {-3, 0, 0}, {1, 1, 1}, true)->SetLayer(player);
    // Sorts the names so that the comparisons do not depend on the order in which the query
    // returns its colliders.
    auto names = [](const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (Collider* c : found) out.push_back(c->GetGameObject().Name());
        std::sort(out.begin(), out.end());
        return out;
    };
    using V = std::vector<std::string>;
    // Player and Sensor have their near faces 2.5 from the centre, inside the radius of 4. Wall is
    // at the centre but on another layer, and Far starts at 19.5.
    EXPECT_EQ(names(Physics::OverlapSphere(world, {0, 0, 0}, 4, 1u << player)), (V{"Player", "Sensor"}));
    EXPECT_EQ(names(Physics::OverlapSphere(world, {0, 0, 0}, 4, 1u << player, QueryTriggerInteraction::Ignore)),
              (V{"Player"}));
    EXPECT_EQ(names(Physics::OverlapSphere(world, {0, 0, 0}, 4, (1u << player) | (1u << enemy))),
              (V{"Enemy", "Player", "Sensor"}));
    EXPECT_EQ(names(Physics::OverlapSphere(world, {0, 0, 0}, 2.4f, 1u << player)), V{});  // box face at 2.5
    // With no mask given, all five boxes are found, the trigger included.
    EXPECT_EQ(names(Physics::OverlapSphere(world, {0, 0, 0}, 100)).size(), 5u);
}

TEST_F(PhysicsTest, MeshColliderAndSolidGeometry) {
    GameObject* ramp = world.CreateObject("Ramp");
    auto* mesh = ramp->AddComponent<MeshCollider>();
    // The order 0, 2, 1 makes the first triangle face up: its edges (10, 0, 10) and (10, 0, 0)
    // have the cross product (0, 100, 0).
    mesh->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}},
                  {0, 2, 1, 0, 3, 2});  // counter-clockwise from above
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(world, {1, 5, 1}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 5, 1e-4f);
    EXPECT_EQ(hit.collider, mesh);

    // Static solid colliders offer their triangles to the navigation mesh, outward-wound.
    GameObject* cube = Box("Cube", {10, 0, 0}, {2, 2, 2});
    std::vector<SolidGeometry*> solids = world.FindObjectsOfType<SolidGeometry>();
    EXPECT_EQ(solids.size(), 2u);
    std::vector<glm::vec3> tris;
    cube->GetComponent<BoxCollider>()->AppendWorldTriangles(tris);
    // Six faces of two triangles with three corners each.
    ASSERT_EQ(tris.size(), 36u);
    for (std::size_t i = 0; i < tris.size(); i += 3) {
        // The cross product of two edges gives the side the winding faces. It points outwards when
        // it agrees with the direction from the cube's centre at (10, 0, 0) to the middle of the
        // triangle.
        Vec3 n = glm::cross(tris[i + 1] - tris[i], tris[i + 2] - tris[i]);
        Vec3 mid = (tris[i] + tris[i + 1] + tris[i + 2]) / 3.0f;
        EXPECT_GT(glm::dot(n, mid - Vec3(10, 0, 0)), 0) << "triangle " << i / 3 << " faces inwards";
    }
    auto* sphere = world.CreateObject("Ball")->AddComponent<SphereCollider>();
    // AppendWorldTriangles adds to the list, so the cube's triangles have to go before the sphere
    // is checked.
    tris.clear();
    sphere->AppendWorldTriangles(tris);
    ASSERT_FALSE(tris.empty());
    for (std::size_t i = 0; i < tris.size(); i += 3) {
        Vec3 n = glm::cross(tris[i + 1] - tris[i], tris[i + 2] - tris[i]);
        // The sum of the corners is three times the triangle's middle. Only the sign matters, and
        // the ball sits at the origin, so there is no division and no centre to subtract.
        EXPECT_GT(glm::dot(n, tris[i] + tris[i + 1] + tris[i + 2]), 0);
    }
    EXPECT_TRUE(cube->GetComponent<BoxCollider>()->IsWalkableGeometry());
    // A body can move, so its collider must stop counting as ground for the navigation mesh.
    cube->AddComponent<Rigidbody>();
    EXPECT_FALSE(cube->GetComponent<BoxCollider>()->IsWalkableGeometry());
}

}  // namespace

namespace {

// The fields of a collider reach the physics through setters (and through the registry, as
// scene loads and animation curves write them), not by being looked at every step: each
// change shows at the next step. A ray along +z from the origin measures the solid in front.
TEST_F(PhysicsTest, AChangedColliderFieldTakesEffectAtTheNextStep) {
    struct Case {
        const char* name;
        std::function<Collider*(World&)> make;  // a solid whose near face is 4 units out
        std::function<void(Collider&)> change;
        float distance;  // to the near face after the change; 0: the ray passes
    };
    auto at = [](World& w, Vec3 p) {
        GameObject* o = w.CreateObject("Solid");
        o->GetTransform().SetPosition(p);
        return o;
    };
    auto box = [&](World& w) -> Collider* {
        auto* b = at(w, {0, 0, 5})->AddComponent<BoxCollider>();
        b->SetSize({2, 2, 2});
        return b;
    };
    auto write = [](Collider& c, const char* field, Json value) {
        ReadContext r;
        // Sets the field from JSON through its registered reader, without calling the setter
        // directly. The physics must still notice the change.
        c.Type()->FindField(field)->read(c.Type()->self(&c), value, r);
        ASSERT_EQ(r.errors, 0);
    };
    const std::vector<Case> cases = {
        {"box size", box, [](Collider& c) { static_cast<BoxCollider&>(c).SetSize({2, 2, 4}); }, 3},
        {"centre", box, [](Collider& c) { c.SetCenter({0, 0, -1}); }, 3},
        {"made a trigger", box, [](Collider& c) { c.SetIsTrigger(true); }, 0},
        {"sphere radius",
         [&](World& w) -> Collider* { return at(w, {0, 0, 5})->AddComponent<SphereCollider>(); },
         [](Collider& c) { static_cast<SphereCollider&>(c).SetRadius(2); }, 3},
        {"capsule turned along z",
         [&](World& w) -> Collider* {
             auto* cap = at(w, {0, 0, 5})->AddComponent<CapsuleCollider>();
             // Along y the height does not affect how far the capsule reaches towards the ray.
             // Turned along z, half of 4 reaches forward, so the near end is at 5 - 2 = 3.
             cap->SetHeight(4);
             return cap;
         },
         [](Collider& c) { static_cast<CapsuleCollider&>(c).SetDirection(2); }, 3},
        {"mesh given triangles",
         [&](World& w) -> Collider* { return at(w, {0, 0, 4})->AddComponent<MeshCollider>(); },
         [](Collider& c) {
             // This winding gives a normal along +z, the way the ray travels, so the case also
             // needs the ray to hit a triangle from behind.
             static_cast<MeshCollider&>(c).SetMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2, 0, 2, 3});
         },
         4},
        {"size through the registry", box, [&](Collider& c) { write(c, "size", Json::array({2, 2, 4})); }, 3},
        {"trigger through the registry", box, [&](Collider& c) { write(c, "isTrigger", true); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Collider* solid = c.make(w);
        // Lets the physics take in the collider as it was made, so that the change below alters an
        // existing shape and is not simply part of its creation.
        for (int i = 0; i < 3; ++i) w.Tick(0.02f);
        RaycastHit hit;
        c.change(*solid);
        w.Tick(0.02f);
        // Triggers are ignored, so a solid turned into a trigger lets the ray pass, which is what
        // a distance of 0 stands for in the table.
        const bool any = Physics::Raycast(w, {0, 0, 0}, {0, 0, 1}, hit, Infinity, Layers::DefaultRaycastMask,
                                          QueryTriggerInteraction::Ignore);
        ASSERT_EQ(any, c.distance > 0);
        if (any) {
            EXPECT_NEAR(hit.distance, c.distance, 0.02f);
        }
    }
}

TEST_F(PhysicsTest, AFloorChangedUnderARestingBodyActsOnIt) {
    // The step itself, not only the next query, sees the change: a crate asleep on a floor
    // falls once the floor becomes a trigger, and lands on it again once it is solid.
    BoxCollider* floor = Floor()->GetComponent<BoxCollider>();
    GameObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    Body(crate);
    Run(4);  // long enough to fall asleep
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.02f);
    floor->SetIsTrigger(true);
    Run(0.3f);
    // Fifteen steps of free fall cover a little over 0.4 units, well past the limit. A crate left
    // asleep would still be at 0.5.
    EXPECT_LT(crate->GetTransform().Position().y, 0.3f);
    floor->SetIsTrigger(false);
    floor->SetSize({40, 10, 40});  // its top now at 4.5, above the crate: pushed out or caught
    const float before = crate->GetTransform().Position().y;
    Run(0.5f);
    EXPECT_NE(crate->GetTransform().Position().y, before);
}

TEST(PhysicsWorlds, TwoWorldsHaveIndependentPhysics) {
    // This test does not use the fixture, so it repeats the fixture's set-up here and switches the
    // console back on at its end.
    Log::SetConsole(false);
    RegisterEngineTypes();
    World a, b;
    auto box = [](World& w, const char* name, Vec3 p, bool trigger) {
        GameObject* o = w.CreateObject(name);
        o->GetTransform().SetPosition(p);
        auto* c = o->AddComponent<BoxCollider>();
        c->SetIsTrigger(trigger);
        return o;
    };
    box(a, "A", {0, 0, 5}, true);
    box(b, "B", {0, 0, 7}, true);
    GameObject* fallingA = box(a, "FallingA", {10, 5, 0}, false);
    fallingA->AddComponent<Rigidbody>();
    GameObject* fallingB = box(b, "FallingB", {10, 5, 0}, false);
    fallingB->AddComponent<Rigidbody>();

    // Each world's queries see its own colliders, and its own trigger setting.
    Physics::SetQueriesHitTriggers(a, false);
    EXPECT_FALSE(Physics::QueriesHitTriggers(a));
    EXPECT_TRUE(Physics::QueriesHitTriggers(b));
    RaycastHit hit;
    // A's trigger is the only collider of that world on this ray, since the falling box stands at
    // x = 10. With triggers off nothing is left, and B in the other world must not be found.
    EXPECT_FALSE(Physics::Raycast(a, {0, 0, 0}, {0, 0, 1}, hit));
    ASSERT_TRUE(Physics::Raycast(b, {0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject->Name(), "B");
    Physics::SetQueriesHitTriggers(a, true);
    ASSERT_TRUE(Physics::Raycast(a, {0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject->Name(), "A");

    // Stepping one world moves its bodies only; gravity is each world's own.
    Physics::SetGravity(b, {0, 0, 0});
    for (int i = 0; i < 25; ++i) a.Tick(0.02f);
    // After 0.5 s the box has dropped about 1.2 units, from 5 to about 3.8.
    EXPECT_LT(fallingA->GetTransform().Position().y, 4.0f);
    // World b has not been ticked yet, so its box must be exactly where it was placed.
    EXPECT_FLOAT_EQ(fallingB->GetTransform().Position().y, 5.0f);
    for (int i = 0; i < 25; ++i) b.Tick(0.02f);
    // Now b has run the same 25 ticks, with its gravity set to zero, so its box stays up. World a
    // keeps the default gravity, as the next check shows.
    EXPECT_NEAR(fallingB->GetTransform().Position().y, 5.0f, 1e-4f);
    EXPECT_EQ(Physics::Gravity(a), Vec3(0, -9.81f, 0));
    Log::SetConsole(true);
}

}  // namespace
