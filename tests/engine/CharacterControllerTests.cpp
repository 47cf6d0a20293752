// The walking capsule against walls, ledges and slopes, on the ground and in the air.
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "engine/EngineTypes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// Walks at a fixed horizontal velocity under gravity, the way the first-person controller does.
class Walker : public Component {
public:
    Vec3 walk{0, 0, 0};
    float fallSpeed = 0;
    int groundedSteps = 0, airSteps = 0, triggers = 0;
    // Gravity is added before the move, so the first airborne step from rest already falls at
    // 0.196 (9.81 * 0.02). IsGrounded before Move is the result of the previous step; after Move
    // it is the result of this one, and that is what the two counters record.
    void FixedUpdate() override {
        auto* cc = GetComponent<CharacterController>();
        const float dt = 0.02f;
        if (cc->IsGrounded()) fallSpeed = -1;  // keeps it pressed to the ground
        else fallSpeed -= 9.81f * dt;
        cc->Move((walk + Vec3(0, fallSpeed, 0)) * dt);
        (cc->IsGrounded() ? groundedSteps : airSteps)++;
    }
    void OnTriggerEnter(Collider&) override { ++triggers; }
};

class CharacterControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        RegisterEngineTypes();
        // Boxes are centred on their position, so a height of 1 at y = -0.5 puts the floor's
        // surface at y = 0.
        Box({0, -0.5f, 0}, {60, 1, 60});
    }
    void TearDown() override { Log::SetConsole(true); }

    GameObject* Box(Vec3 position, Vec3 size) {
        GameObject* o = world.CreateObject("Box");
        o->GetTransform().SetPosition(position);
        o->AddComponent<BoxCollider>()->SetSize(size);
        return o;
    }
    // A ramp rising along +z from z = start at `degrees`.
    void Ramp(float start, float degrees, float length = 10) {
        auto* mesh = world.CreateObject("Ramp")->AddComponent<MeshCollider>();
        float top = length * std::tan(degrees * Math::Deg2Rad);
        // The length is the horizontal run, not the distance along the slope. The index order
        // makes both triangles' counter-clockwise normals point up and back towards -z, at the
        // player walking in.
        mesh->SetMesh({{-5, 0, start}, {5, 0, start}, {5, top, start + length}, {-5, top, start + length}},
                      {0, 2, 1, 0, 3, 2});
    }
    Walker* Player(Vec3 feet, Vec3 walk) {
        GameObject* o = world.CreateObject("Player");
        // The capsule's origin is its middle, 1 above the feet; Feet() takes the same 1 off again.
        o->GetTransform().SetPosition(feet + Vec3(0, 1, 0));
        o->AddComponent<CharacterController>();
        auto* w = o->AddComponent<Walker>();
        w->walk = walk;
        return w;
    }
    Vec3 Feet(Walker* w) { return w->GetTransform().Position() - Vec3(0, 1, 0); }
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest step count, so a quotient just under a whole number
        // loses no tick: 0.3 s gives 15 ticks.
        for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) world.Tick(0.02f);
    }

    World world;
};

TEST_F(CharacterControllerTest, FallsLandsAndStaysGrounded) {
    Walker* w = Player({0, 2, 0}, {0, 0, 0});
    Run(0.3f);
    // After 15 steps it has fallen about 0.47 (9.81 * 0.0004 * 120) of the 2 units, so it must
    // still be in the air.
    EXPECT_FALSE(w->GetComponent<CharacterController>()->IsGrounded());
    Run(1.5f);
    auto* cc = w->GetComponent<CharacterController>();
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_NEAR(Feet(w).y, cc->skinWidth, 0.01f);  // floats on its skin
    // The walker still asks for -1 downwards here, so Velocity has to report the movement
    // achieved, not the one requested.
    EXPECT_NEAR(cc->Velocity().y, 0, 0.05f);
}

TEST_F(CharacterControllerTest, WallsStopItAndItSlidesAlong) {
    Box({0, 1, 5}, {20, 2, 1});  // face at z = 4.5
    Walker* w = Player({0, 0.08f, 0}, {0, 0, 5});
    Run(2);
    // The wall's face, less the capsule's radius of 0.5, less its skin of 0.08. Unhindered it
    // would have gone 10 units.
    EXPECT_NEAR(Feet(w).z, 4.5f - 0.5f - 0.08f, 0.03f);
    EXPECT_EQ(Feet(w).x, 0);
    // Against the wall at an angle: the part along it remains.
    w->walk = {3, 0, 3};
    Run(1);
    // One second at 3 along x goes through in full, while the z part is absorbed by the wall.
    EXPECT_NEAR(Feet(w).x, 3, 0.1f);
    EXPECT_NEAR(Feet(w).z, 4.5f - 0.5f - 0.08f, 0.03f);
    EXPECT_TRUE(w->GetComponent<CharacterController>()->Flags() & CollisionSides);
    EXPECT_TRUE(w->GetComponent<CharacterController>()->IsGrounded());
}

TEST_F(CharacterControllerTest, LedgesAndSlopes) {
    struct Case {
        const char* name;
        float ledge;  // > 0: a ledge this high at z = 3
        float slope;  // > 0: a ramp this steep from z = 3
        bool climbs;
    };
    const std::vector<Case> cases = {
        {"low ledge", 0.2f, 0, true},
        {"ledge at the step height", 0.29f, 0, true},
        {"high ledge", 0.5f, 0, false},
        {"gentle slope", 0, 20, true},
        {"slope at the limit", 0, 40, true},
        {"steep slope", 0, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        // Each case needs an empty world, or the ramps and players of earlier cases would stay in
        // the way. The world is destroyed and rebuilt in place, then SetUp lays the floor again;
        // the fixture's destructor later finds a live World there.
        world.~World();
        new (&world) World();
        SetUp();
        // The ledge spans z = 3 to 11, and centring it at half its height puts its top at exactly
        // c.ledge.
        if (c.ledge > 0) Box({0, c.ledge / 2, 7}, {10, c.ledge, 8});
        else Ramp(3, c.slope);
        Walker* w = Player({0, 0.08f, 0}, {0, 0, 3});
        Run(2);
        if (c.climbs) {
            EXPECT_GT(Feet(w).z, 4.5f);
            float ground = c.ledge > 0 ? c.ledge : (Feet(w).z - 3) * std::tan(c.slope * Math::Deg2Rad);
            // The tolerance covers the skin and the round bottom, which touches a slope beside its
            // lowest point: at 40 degrees that alone lifts the feet by 0.5 / cos(40) - 0.5, about
            // 0.15.
            EXPECT_NEAR(Feet(w).y, ground, 0.25f);
            // The check above would accept a walker still on the floor for the 0.2 ledge, as 0.08
            // is within 0.25 of it. This one rules that out.
            EXPECT_GT(Feet(w).y, 0.15f);
        } else {
            EXPECT_LT(Feet(w).z, 3.0f);
            EXPECT_LT(Feet(w).y, 0.2f);
        }
        EXPECT_TRUE(w->GetComponent<CharacterController>()->IsGrounded());
    }
}

TEST_F(CharacterControllerTest, KeepsToTheGroundWalkingDownASlope) {
    // Down a 25° ramp: grounded every step, never a hop into the air.
    auto* mesh = world.CreateObject("Ramp")->AddComponent<MeshCollider>();
    float drop = 8 * std::tan(25 * Math::Deg2Rad);
    mesh->SetMesh({{-5, drop, 0}, {5, drop, 0}, {5, 0, 8}, {-5, 0, 8}},
                  {0, 2, 1, 0, 3, 2});
    Walker* w = Player({0, drop + 0.2f, 0.5f}, {0, 0, 3});
    Run(0.4f);
    // The drop onto the ramp is airborne time, so the counters restart once it has landed.
    w->groundedSteps = w->airSteps = 0;
    Run(1.5f);
    // At 3 forward the ramp falls away at 3 * tan(25), about 1.4 a second, faster than the
    // walker's downward push of 1. The controller has to make up the difference itself.
    EXPECT_EQ(w->airSteps, 0);
    EXPECT_GT(Feet(w).z, 4);
}

TEST_F(CharacterControllerTest, WalksOffALedgeAndFalls) {
    Box({0, 0.5f, 0}, {4, 1, 4});  // a table top at y = 1, edge at z = 2
    Walker* w = Player({0, 1.08f, 0}, {0, 0, 4});
    Run(0.3f);
    EXPECT_TRUE(w->GetComponent<CharacterController>()->IsGrounded());
    Run(0.6f);
    EXPECT_GT(w->airSteps, 0);
    Run(1);
    EXPECT_NEAR(Feet(w).y, 0.08f, 0.02f);
    EXPECT_GT(Feet(w).z, 3);
}

TEST_F(CharacterControllerTest, EntersTriggersAndIsPushedByNothing) {
    GameObject* volume = world.CreateObject("Volume");
    volume->GetTransform().SetPosition({0, 1, 4});
    auto* box = volume->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize({4, 2, 2});
    Walker* w = Player({0, 0.08f, 0}, {0, 0, 3});
    Run(3);
    // The volume spans z = 3 to 5, and many steps are spent inside it, yet entering counts once.
    EXPECT_EQ(w->triggers, 1);
    EXPECT_GT(Feet(w).z, 6);  // walked through it

    // A crate dropped on its head rolls off; the controller stays put.
    w->walk = Vec3(0);
    // Lets it come to rest before its position is taken as the reference.
    Run(0.2f);
    const Vec3 before = w->GetTransform().Position();
    // The offset of 0.2 keeps the crate from balancing on the top of the capsule.
    GameObject* crate = Box(before + Vec3(0.2f, 3, 0), {0.6f, 0.6f, 0.6f});
    crate->AddComponent<Rigidbody>()->mass = 50;
    Run(2);
    EXPECT_NEAR(glm::length(w->GetTransform().Position() - before), 0, 1e-3f);
}

TEST_F(CharacterControllerTest, JumpsAndHitsTheCeiling) {
    Box({0, 2.6f, 0}, {10, 0.2f, 10});  // ceiling underside at 2.5
    GameObject* o = world.CreateObject("Player");
    o->GetTransform().SetPosition({0, 1.08f, 0});
    auto* cc = o->AddComponent<CharacterController>();
    world.Tick(0.02f);
    CollisionFlags flags = cc->Move({0, 1, 0});
    EXPECT_TRUE(flags & CollisionAbove);
    // The head starts at 2.08 and the move asks for 3.08; it stops one skin width below the
    // ceiling, at 2.42.
    EXPECT_NEAR(o->GetTransform().Position().y + 1, 2.5f - cc->skinWidth, 0.01f);
}

}  // namespace
