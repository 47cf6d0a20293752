/*
 * Checks the maths library against tables of hand-worked cases, covering Euler angles,
 * quaternions, vector angles, scalar helpers and sRGB colour. A test lists inputs with expected
 * results, loops over them and names the current row through SCOPED_TRACE, so a failure shows
 * which row broke. Vectors are compared component by component through VecNear, and rotations by
 * the angle between them against SameRotation. That second comparison depends on Angle itself
 * resolving small turns, which AngleBetweenRotations checks separately. The tests share no mutable
 * state and can run in any order.
 */
#include "engine/math/Math.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace engine {
namespace {

using namespace Math;

// Used for trace and failure text. The stream's default precision is six significant digits, so
// two vectors that fail a tight tolerance can print alike.
std::string Text(const Vec3& v) {
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

::testing::AssertionResult VecNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
    // The tolerance applies to each component, not to the distance, and is inclusive. A NaN
    // component compares false and so fails the check.
    if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), Vec3(tolerance)))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << Text(actual) << " is not " << Text(expected);
}

// Rotations compare by the angle between them: Euler triples and quaternion
// signs are not unique.
constexpr float SameRotation = 0.01f;

// ---------------------------------------------------------------------------

struct AxisCase {
    // Degrees about X, Y and Z, in that order.
    Vec3 euler;
    Vec3 input;
    Vec3 expected;
};

TEST(MathEuler, AxesAndOrderFollowTheGameConventions) {
    // Rows with a single 90 fix the sign of an axis, and rows with two fix the order. For {90, 90,
    // 0}, pitch first takes Up to Forward and yaw then takes Forward to Right; yaw first would
    // leave Up alone and end at Forward.
    const std::vector<AxisCase> cases = {
        {{0, 90, 0}, Forward, Right},    // yaw right
        {{90, 0, 0}, Forward, -Up},      // positive pitch looks down
        {{0, 0, 90}, Right, Up},         // roll
        {{90, 90, 0}, Up, Right},        // X applies before Y
        {{0, 90, 90}, Right, Up},        // Z applies before Y
        {{90, 0, 90}, Right, Forward},   // Z applies before X
        {{0, -90, 0}, Forward, -Right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(c.euler));
        EXPECT_TRUE(VecNear(Euler(c.euler) * c.input, c.expected));
        // The overload taking three floats has to agree with the vector one in argument order as
        // well as result.
        EXPECT_TRUE(VecNear(Euler(c.euler.x, c.euler.y, c.euler.z) * c.input, c.expected));
    }
}

TEST(MathEuler, RoundTripRebuildsTheSameRotationInRange) {
    // Mixes ordinary angles with negative ones, whole extra turns, pitch at and just short of 90
    // degrees, where yaw and roll become hard to separate, and tiny values on either side of zero.
    const std::vector<Vec3> cases = {
        {0, 0, 0},       {10, 20, 30},    {-30, 200, -170}, {45, -135, 359.5f}, {180, 0, 0},
        {0, 180, 0},     {0, 0, 180},     {360, 720, -360}, {89.99f, 10, 20},   {-89.99f, 250, 100},
        {90, 0, 0},      {90, 30, 40},    {-90, 10, 20},    {270, 300, 5},      {90, 180, 180},
        {0.001f, 0, 0},  {-0.001f, -0.001f, -0.001f},
    };
    for (const Vec3& input : cases) {
        SCOPED_TRACE(Text(input));
        const Quat q = Euler(input);
        const Vec3 angles = EulerAngles(q);
        for (int i = 0; i < 3; ++i) {
            // Angles come back in the half-open range from 0 up to but not including 360, so a
            // tiny negative angle must not round up to 360.
            EXPECT_GE(angles[i], 0.0f);
            EXPECT_LT(angles[i], 360.0f);
        }
        // The angles themselves may differ from the input, as {180, 0, 0} comes back as {0, 180,
        // 180}; what has to survive is the rotation.
        EXPECT_LT(Angle(q, Euler(angles)), SameRotation) << Text(angles);
    }
}

TEST(MathEuler, DecomposesToThePrincipalTriple) {
    struct Case {
        Vec3 euler;
        Vec3 expected;
    };
    // Pins which of the equivalent triples is returned. At pitch 90 the yaw is 30 - 40 = -10,
    // wrapped to 350, with roll 0; at pitch -90 it is 30 + 40 = 70, with the pitch itself reported
    // as 270.
    const std::vector<Case> cases = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{180, 0, 0}, {0, 180, 180}},
        // Straight down or up: roll folds into yaw (y - z looking down, y + z looking up).
        {{90, 30, 40}, {90, 350, 0}},
        {{-90, 30, 40}, {270, 70, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(c.euler));
        // Looser than the default tolerance because these are degrees: neighbouring floats near
        // 350 are already about 3e-5 apart.
        EXPECT_TRUE(VecNear(EulerAngles(Euler(c.euler)), c.expected, 1e-3f));
    }
}

// ---------------------------------------------------------------------------

struct LookCase {
    // Neither vector has to be unit length, and up need not be perpendicular to forward.
    Vec3 forward;
    Vec3 up;
};

TEST(MathQuat, LookRotationFacesForwardAndKeepsUp) {
    const std::vector<LookCase> cases = {
        {Forward, Up},      {Right, Up},          {{1, 2, 3}, Up},   {-Forward, Up},
        {{0, 0, 5}, {1, 1, 0}},                   {{-2, 0.5f, -1}, {0, 3, 0.2f}},
        // Up useless: straight up/down, or a zero up.
        {Up, Up},           {{0, -5, 0}, Up},     {Right, Right},    {{1, 1, 1}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(c.forward) + " up " + Text(c.up));
        const Quat q = LookRotation(c.forward, c.up);
        const Vec3 f = glm::normalize(c.forward);
        const Vec3 u = q * Up;
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        EXPECT_TRUE(VecNear(q * Forward, f));
        EXPECT_NEAR(glm::dot(u, f), 0.0f, 1e-5f);
        // Takes out the part of up that lies along forward, leaving the closest perpendicular
        // direction. For forward {1, 2, 3} and Up that is about (-0.14, 0.71, -0.43) before
        // normalising.
        const Vec3 wantedUp = c.up - f * glm::dot(c.up, f);
        // When up is zero or parallel to forward nothing is left to normalise, so the rotation may
        // choose its own up as long as it stays perpendicular, which the dot product above has
        // already checked.
        if (glm::length(wantedUp) > 1e-3f) {
            EXPECT_TRUE(VecNear(u, glm::normalize(wantedUp)));
        }
    }
    // A zero forward gives the identity exactly, not a NaN from normalising it.
    const Quat zero = LookRotation(Vec3(0));
    EXPECT_EQ(zero, Quat(1, 0, 0, 0));
}

TEST(MathQuat, NlerpTakesTheShortWayAndClampsT) {
    const Quat a(1, 0, 0, 0);
    const Quat b = AngleAxis(90, Up);
    const Quat negatedB = -b;  // same rotation, far side of the sphere
    // Blending a with the negated quaternion without first flipping its sign would come out at
    // -135 degrees instead of 45.
    EXPECT_LT(Angle(Nlerp(a, negatedB, 0.5f), AngleAxis(45, Up)), SameRotation);
    EXPECT_LT(Angle(Nlerp(a, b, 0.5f), AngleAxis(45, Up)), SameRotation);

    struct EndCase {
        float t;
        Quat expected;
    };
    // Values of t outside 0 to 1 stop at the ends: -1 gives a and 2 gives b.
    const std::vector<EndCase> ends = {{0, a}, {1, b}, {-1, a}, {2, b}};
    for (const auto& e : ends) {
        SCOPED_TRACE(e.t);
        EXPECT_LT(Angle(Nlerp(a, negatedB, e.t), e.expected), SameRotation);
        EXPECT_LT(Angle(Slerp(a, negatedB, e.t), e.expected), SameRotation);
        EXPECT_NEAR(glm::length(Nlerp(a, negatedB, e.t)), 1.0f, 1e-6f);
    }
    // Slerp turns at a constant rate; Nlerp would be off by about a degree here.
    EXPECT_NEAR(Angle(a, Slerp(a, b, 0.25f)), 22.5f, 1e-3f);
}

TEST(MathQuat, AngleBetweenRotations) {
    const Quat q = Euler(20, 70, -35);
    EXPECT_NEAR(Angle(Quat(1, 0, 0, 0), AngleAxis(30, Up)), 30.0f, 1e-3f);
    // The raw difference is 340 degrees, but the angle reported is the shorter way round, 20.
    EXPECT_NEAR(Angle(AngleAxis(170, Up), AngleAxis(-170, Up)), 20.0f, 1e-3f);
    EXPECT_LT(Angle(q, q), 1e-3f);
    // A quaternion and its negation are the same rotation, so the sign of their dot product must
    // not count.
    EXPECT_LT(Angle(q, -q), 1e-3f);
    // Resolves turns far below SameRotation, so the comparisons against it mean something.
    EXPECT_NEAR(Angle(q, q * AngleAxis(0.005f, Right)), 0.005f, 5e-4f);
}

TEST(MathQuat, RotateTowardsStepsWithoutOvershoot) {
    const Quat from(1, 0, 0, 0);
    const Quat to = AngleAxis(90, Up);
    struct StepCase {
        float maxDegrees;
        Quat expected;
    };
    // A limit at or beyond the 90 degrees between the two ends lands on the target, and a limit of
    // 0 does not move.
    const std::vector<StepCase> cases = {
        {30, AngleAxis(30, Up)}, {90, to}, {120, to}, {0, from}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxDegrees);
        EXPECT_LT(Angle(RotateTowards(from, to, c.maxDegrees), c.expected), SameRotation);
    }
}

// ---------------------------------------------------------------------------

struct VectorAngleCase {
    Vec3 a;
    Vec3 b;
    float degrees;
};

TEST(MathScalar, VectorAngle) {
    // Length does not matter, and a zero vector gives 0 instead of NaN. The last row is atan(1e-4)
    // in degrees, whose cosine rounds to 1 in a float, so it needs more than an acos of the dot
    // product.
    const std::vector<VectorAngleCase> cases = {
        {Right, Up, 90},          {Right, Right * 5.0f, 0}, {Right, -Right, 180}, {{1, 1, 0}, Right, 45},
        {Vec3(0), Right, 0},      {Right, Vec3(0), 0},      {{1, 1e-4f, 0}, Right, 0.0057296f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(c.a) + " " + Text(c.b));
        EXPECT_NEAR(Angle(c.a, c.b), c.degrees, 1e-4f);
    }
}

TEST(MathScalar, SignedAngleAgreesWithAngleAxis) {
    // Positive is the direction in which AngleAxis turns about the same axis, so Forward to Right
    // about Up is +90 and the way back is -90. Opposite vectors give +180, not -180.
    const std::vector<VectorAngleCase> cases = {
        {Forward, Right, 90}, {Right, Forward, -90}, {Forward, {-1, 0, 1}, -45}, {Forward, -Forward, 180}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(c.a) + " " + Text(c.b));
        const float degrees = SignedAngle(c.a, c.b, Up);
        EXPECT_NEAR(degrees, c.degrees, 1e-4f);
        // Turning a by the result has to land on b, which ties the sign to AngleAxis. Only b is
        // normalised, since {-1, 0, 1} is longer than 1 while each a here is a unit vector.
        EXPECT_TRUE(VecNear(AngleAxis(degrees, Up) * c.a, glm::normalize(c.b)));
    }
}

struct MoveCase {
    float current;
    float target;
    float maxDelta;
    float expected;
};

TEST(MathScalar, MoveTowardsNeverOvershoots) {
    // maxDelta is a distance, positive whichever way the value moves: from 10 towards 0 by 3 gives
    // 7. A step longer than the gap stops at the target.
    const std::vector<MoveCase> cases = {
        {0, 10, 3, 3}, {10, 0, 3, 7},   {0, 10, 20, 10},
        {0, 0.3f, 0.1f, 0.1f}, {5, 5, 1, 5}, {0, -1, 0.5f, -0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target << " by " << c.maxDelta);
        EXPECT_FLOAT_EQ(MoveTowards(c.current, c.target, c.maxDelta), c.expected);
        // The y components match, so the vector moves along x alone and must agree with the scalar
        // result.
        const Vec3 moved = MoveTowards(Vec3(c.current, 1, 0), Vec3(c.target, 1, 0), c.maxDelta);
        EXPECT_TRUE(VecNear(moved, Vec3(c.expected, 1, 0)));
    }
    // Arrives exactly, however the steps divide the distance.
    const Vec3 target(3, 4, 0);
    // The distance is 5 and three steps of 1.5 cover 4.5, so the fourth has 0.5 left and must
    // return the target itself.
    Vec3 position(0);
    for (int i = 0; i < 4; ++i) position = MoveTowards(position, target, 1.5f);
    EXPECT_EQ(position, target);
}

TEST(MathScalar, MoveTowardsAngleGoesTheShortWay) {
    // The result is not wrapped into a fixed range: -170 towards 170 goes 5 down to -175. On
    // arrival the target is returned as given, so 350 to 10 by 30 ends at 10 and not 370.
    const std::vector<MoveCase> cases = {
        {350, 10, 5, 355}, {10, 350, 5, 5}, {350, 10, 30, 10}, {0, 90, 30, 30}, {-170, 170, 5, -175}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target << " by " << c.maxDelta);
        EXPECT_FLOAT_EQ(MoveTowardsAngle(c.current, c.target, c.maxDelta), c.expected);
    }
}

struct PairCase {
    // Shared by the tests below, and what a and b stand for changes with the function under test.
    float a;
    float b;
    float expected;
};

TEST(MathScalar, DeltaAngleIsShortestInHalfOpenRange) {
    // The range runs from above -180 up to and including 180. So 0 to -180 reports 180, 0 to 181
    // reports -179, and 540 loses a full turn to become 180.
    const std::vector<PairCase> cases = {
        {0, 90, 90},   {90, 0, -90},  {350, 10, 20},  {10, 350, -20}, {0, 180, 180},  {180, 0, 180},
        {0, -180, 180}, {0, 181, -179}, {0, 540, 180}, {0, 720, 0},   {-720, 10, 10}, {0, -1e-7f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " -> " << c.b);
        EXPECT_NEAR(DeltaAngle(c.a, c.b), c.expected, 1e-4f);
    }
}

TEST(MathScalar, RepeatWrapsIncludingNegatives) {
    // a is t, b is length.
    const std::vector<PairCase> cases = {
        {5, 3, 2},      {-1, 3, 2},       {3, 3, 0}, {-3, 3, 0},
        {7.5f, 2.5f, 0}, {-0.5f, 2, 1.5f}, {0, 5, 0}, {4, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " in " << c.b);
        EXPECT_NEAR(Repeat(c.a, c.b), c.expected, 1e-5f);
    }
    // Just below zero the sum rounds to the length itself, which is out of range.
    const float wrapped = Repeat(-1e-7f, 360);
    EXPECT_GE(wrapped, 0.0f);
    EXPECT_LT(wrapped, 360.0f);
}

TEST(MathScalar, PingPongBouncesBetweenZeroAndLength) {
    // The pattern repeats after twice the length, so 3 over 2 is on its way back at 1 and 4 is at
    // 0 again. Negative input mirrors, and a length of 0 gives 0.
    const std::vector<PairCase> cases = {
        {0, 2, 0}, {1, 2, 1}, {2, 2, 2},  {3, 2, 1},      {4, 2, 0},
        {5, 2, 1}, {-1, 2, 1}, {-3, 2, 1}, {2.5f, 2, 1.5f}, {7, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " over " << c.b);
        EXPECT_NEAR(PingPong(c.a, c.b), c.expected, 1e-5f);
    }
}

struct InterpolateCase {
    float a;
    float b;
    // A fraction of the way for SmoothStep, but for InverseLerp a value on the same scale as a and
    // b.
    float t;
    float expected;
};

TEST(MathScalar, InterpolationClampsAndHitsEnds) {
    // The ends may run downwards: (2.5 - 10) / (0 - 10) = 0.75. Equal ends give 0 instead of
    // dividing by zero.
    const std::vector<InterpolateCase> inverse = {
        {0, 10, 5, 0.5f}, {10, 0, 2.5f, 0.75f}, {0, 10, -5, 0}, {0, 10, 15, 1}, {3, 3, 3, 0}};
    for (const auto& c : inverse) {
        SCOPED_TRACE(testing::Message() << "InverseLerp " << c.a << " " << c.b << " " << c.t);
        EXPECT_FLOAT_EQ(InverseLerp(c.a, c.b, c.t), c.expected);
    }
    // At t = 0.25 the curve gives 0.25 * 0.25 * (3 - 0.5) = 0.15625, hence 1.5625 out of 10.
    const std::vector<InterpolateCase> smooth = {
        {0, 10, 0.5f, 5},     {0, 10, 0.25f, 1.5625f}, {2, 7, 0, 2},
        {7.3f, 0.3f, 1, 0.3f}, {0, 10, 3, 10},          {0, 10, -1, 0}};
    for (const auto& c : smooth) {
        SCOPED_TRACE(testing::Message() << "SmoothStep " << c.a << " " << c.b << " " << c.t);
        EXPECT_FLOAT_EQ(SmoothStep(c.a, c.b, c.t), c.expected);
    }
    EXPECT_EQ(Lerp(7.3f, 0.3f, 1), 0.3f);  // exactly: a + (b - a) * t misses by rounding
    EXPECT_EQ(Lerp(0, 10, 1.5f), 10);
    EXPECT_EQ(LerpUnclamped(0, 10, 1.5f), 15);
    EXPECT_EQ(Lerp(Vec3(0), Vec3(2, 4, 6), -1), Vec3(0));
}

TEST(MathScalar, Approximately) {
    struct Case {
        float a;
        float b;
        bool expected;
    };
    // The tolerance grows with the size of the numbers: half a unit is close enough at a million,
    // while 1e-3 is too far at 1. Near zero a small absolute allowance remains, between 1e-7 and
    // 1e-5.
    const std::vector<Case> cases = {
        {1, 1 + 1e-7f, true}, {0, 1e-7f, true},  {1e6f, 1e6f + 0.5f, true},
        {1e6f, 1e6f + 2, false}, {0, 1e-5f, false}, {1, 1.001f, false}, {-1, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " ~ " << c.b);
        EXPECT_EQ(Approximately(c.a, c.b), c.expected);
        EXPECT_EQ(Approximately(c.b, c.a), c.expected);
    }
}

// ---------------------------------------------------------------------------

TEST(MathColor, SrgbCurveValues) {
    struct Case {
        float linear;
        float gamma;
    };
    // 0.001 lies on the straight part of the curve, 0.001 * 12.92 = 0.01292, and 0.0031308 with
    // 0.04045 is where that part ends. Each row is checked in both directions.
    const std::vector<Case> cases = {
        {0, 0}, {1, 1}, {0.5f, 0.735357f}, {0.001f, 0.01292f}, {0.0031308f, 0.04045f}, {0.2140411f, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.linear);
        EXPECT_NEAR(LinearToGammaSpace(c.linear), c.gamma, 1e-5f);
        EXPECT_NEAR(GammaToLinearSpace(c.gamma), c.linear, 1e-5f);
    }
    // Negative light is clamped to 0, which also keeps the power function away from a negative
    // base.
    EXPECT_EQ(LinearToGammaSpace(-0.5f), 0.0f);
    // The two pieces meet at the boundary; a wrong constant shows up as a jump.
    EXPECT_NEAR(LinearToGammaSpace(0.0031307f), LinearToGammaSpace(0.0031309f), 1e-5f);
    EXPECT_NEAR(GammaToLinearSpace(0.04044f), GammaToLinearSpace(0.04046f), 1e-5f);
}

TEST(MathColor, SrgbRoundTrip) {
    // The step is 1/32, which a float holds exactly, so the sum reaches 1.0 without drift and the
    // upper end is tested too.
    for (float v = 0; v <= 1.0f; v += 0.03125f) {
        SCOPED_TRACE(v);
        EXPECT_NEAR(GammaToLinearSpace(LinearToGammaSpace(v)), v, 1e-5f);
        EXPECT_NEAR(LinearToGammaSpace(GammaToLinearSpace(v)), v, 1e-5f);
    }
}

TEST(MathColor, ConversionKeepsAlphaAndLerpClamps) {
    const Color linear{0.5f, 0, 1, 0.25f};
    const Color gamma = linear.Gamma();
    EXPECT_NEAR(gamma.r, 0.735357f, 1e-5f);
    EXPECT_EQ(gamma.g, 0.0f);
    EXPECT_NEAR(gamma.b, 1.0f, 1e-6f);
    // Alpha is coverage, not light, so it passes through both conversions bit for bit.
    EXPECT_EQ(gamma.a, 0.25f);
    const Color back = gamma.Linear();
    EXPECT_NEAR(back.r, 0.5f, 1e-5f);
    EXPECT_EQ(back.a, 0.25f);

    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 2), Color::White());
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), -1), Color::Black());
    // Alpha blends along with the colour channels here, unlike in the gamma conversions.
    EXPECT_EQ(Color::Lerp(Color::Clear(), Color::Red(), 0.5f), (Color{0.5f, 0, 0, 0.5f}));
}

}  // namespace
}  // namespace engine
