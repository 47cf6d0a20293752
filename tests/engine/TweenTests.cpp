// The motion step: every curve's ends, a move that lands exactly on its target in the
// parent's or the world's frame with its call at the end, a turn, a new move taking over
// from where the object is, and a pause that holds the motion.
#include "engine/anim/Tween.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Checks the easing curves by themselves, then runs Tween moves and turns on a child object by
// ticking a world in steps of this length. Times in the tests become whole ticks, 50 to a second,
// and a motion is read back from the object's transform between runs.
constexpr float kStep = 0.02f;

TEST(EaseTest, EveryCurveRunsFromZeroToOneAndRises) {
    for (const auto& [name, ease] : EnumNames<Ease>::values) {
        EXPECT_EQ(Evaluate(ease, 0), 0) << name;
        EXPECT_NEAR(Evaluate(ease, 1), 1, 1e-6f) << name;
        // Input outside 0 to 1 is held at the nearer end.
        EXPECT_EQ(Evaluate(ease, -1), 0) << name;
        EXPECT_NEAR(Evaluate(ease, 2), 1, 1e-6f) << name;
        float last = 0;
        for (int i = 1; i <= 20; ++i) {
            const float v = Evaluate(ease, i / 20.0f);
            EXPECT_GE(v, last) << name << " at " << i;
            last = v;
        }
    }
    // The eased curves start slowly.
    EXPECT_LT(Evaluate(Ease::InOutSine, 0.1f), 0.1f);
    EXPECT_LT(Evaluate(Ease::SmoothStep, 0.1f), 0.1f);
    EXPECT_GT(Evaluate(Ease::OutCubic, 0.1f), 0.1f);
}

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent = world.CreateObject("Parent");
        parent->GetTransform().SetPosition({10, 0, 0});
        // The shift and the quarter turn make local and world coordinates differ, so a move in the
        // wrong frame misses its target.
        parent->GetTransform().SetEulerAngles({0, 90, 0});
        thing = world.CreateObject("Thing", &parent->GetTransform());
        tween = thing->AddComponent<Tween>();
    }
    void Run(float seconds) {
        // Adding a half rounds to the nearest tick; plain truncation could lose one when the
        // division comes out just under a whole number.
        for (int i = 0, n = static_cast<int>(seconds / kStep + 0.5f); i < n; ++i) world.Tick(kStep);
    }
    World world;
    GameObject* parent = nullptr;
    GameObject* thing = nullptr;
    Tween* tween = nullptr;
};

TEST_F(TweenTest, AMoveLandsExactlyOnItsTargetInTheFrameItWasGivenAndCallsBack) {
    struct Case {
        Space space;
        Vec3 target;
    };
    for (const Case& c : {Case{Space::Self, {1, 2, 3}}, Case{Space::World, {4, 5, 6}}}) {
        int calls = 0;
        tween->MoveTo(c.target, 1, c.space, Ease::InOutSine, [&] { ++calls; });
        Run(0.5f);
        EXPECT_TRUE(tween->IsMoving());
        EXPECT_EQ(calls, 0);
        // 25 ticks and now 26 make 1.02 s, one tick past the move's duration.
        Run(0.52f);
        EXPECT_FALSE(tween->IsMoving());
        EXPECT_EQ(calls, 1);
        const Vec3 at = c.space == Space::Self ? thing->GetTransform().LocalPosition() : thing->GetTransform().Position();
        // A local target is stored as given and compares exactly; a world target passes through
        // the parent's transform, so it gets a tolerance.
        if (c.space == Space::Self) EXPECT_EQ(at, c.target);
        else EXPECT_NEAR(Math::Distance(at, c.target), 0, 1e-5f);
        Run(0.2f);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(TweenTest, ATurnEndsOnItsAnglesAndANewMoveStartsFromWhereTheObjectIs) {
    tween->RotateTo({0, 0, 90}, 0.4f);
    Run(0.5f);
    // A quaternion and its negative are the same rotation, hence the absolute value.
    EXPECT_GT(std::abs(glm::dot(thing->GetTransform().LocalRotation(), Math::Euler(0, 0, 90))), 0.999999f);

    tween->MoveTo({0, 4, 0}, 1);
    Run(0.5f);
    const float halfway = thing->GetTransform().LocalPosition().y;
    EXPECT_GT(halfway, 1);
    tween->MoveTo({0, 0, 0}, 1);
    world.Tick(kStep);
    EXPECT_LE(thing->GetTransform().LocalPosition().y, halfway);
    EXPECT_GT(thing->GetTransform().LocalPosition().y, halfway - 0.1f);  // no jump back to the start
    Run(1);
    EXPECT_EQ(thing->GetTransform().LocalPosition(), Vec3(0));
}

TEST_F(TweenTest, APauseHoldsTheMotion) {
    tween->MoveTo({0, 1, 0}, 0.5f);
    Run(0.2f);
    const Vec3 held = thing->GetTransform().LocalPosition();
    world.GetTime().timeScale = 0;
    Run(1);
    EXPECT_EQ(thing->GetTransform().LocalPosition(), held);
    world.GetTime().timeScale = 1;
    // 10 ticks before the pause and 20 after make 0.6 s, enough for the 0.5 s move.
    Run(0.4f);
    EXPECT_EQ(thing->GetTransform().LocalPosition(), Vec3(0, 1, 0));
}

}  // namespace
