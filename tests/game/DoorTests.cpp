// The swinging doors: where the hinge goes for the leaf's four hinge sides (checked
// against the leaf's own axes, not the code's formula), the eased swing and its exact end,
// the door button's sounds and its guard during a swing, the limit on swings, a leaf that
// turns about its own origin, the enemies' door volume, a body the door pushes, the car's
// front, the door interactor, and a swing whose requester or door goes mid-swing.
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/Template.h"
#include "game/GameTypes.h"
#include "game/doors/DoorDetectionLite.h"
#include "game/doors/DoorOpenFunction.h"
#include "game/doors/DoorRotationLite.h"
#include "support/FrameInput.h"
#include "support/TempDir.h"
#include "support/WorldSteps.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using testing_support::Named;

namespace {

// At this step a swing of a third of a second takes about 20 ticks, which is the basis for the run
// lengths below.
constexpr float kStep = 1.0f / 60;

// Stands in for the probe: the component that owns the swings it starts.
class Requester : public Component {};

float Yaw(const Quat& q) { return Math::EulerAngles(q).y; }
// The difference of two yaws in (-180, 180].
float YawGap(float a, float b) { return Math::DeltaAngle(b, a); }

class DoorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        game::RegisterGameTypes();
        AudioClips::SetRoot(testing_support::Fixture("assets"));
        // A fatal failure here makes GoogleTest skip the test body, so no test goes on to look up
        // objects in a scene that didn't load.
        ASSERT_TRUE(world.LoadSceneNow(testing_support::Fixture("scenes/DoorYard.json")));
        probe = world.CreateObject("Probe")->AddComponent<Requester>();
    }
    void TearDown() override {
        AudioClips::SetRoot("");
        Log::SetConsole(true);
    }
    // The door builds its hinge during the first world tick. Tests therefore set the door's
    // fields, tick once, and only then ask for the hinge.
    DoorRotationLite* Door(const std::string& name) { return Named(world, name)->GetComponent<DoorRotationLite>(); }
    // The swing runs as a coroutine owned by the probe, so it lasts only as long as the probe
    // does. The car flag is passed along but matters only for a car front.
    void Press(const std::string& name) { doors::DoorOpenFunction(*probe, Named(world, name), nullptr, carFront); }
    void Run(float seconds) { testing_support::RunFor(world, seconds, kStep); }

    World world;
    Requester* probe = nullptr;
    bool carFront = true;
    // The capture lives as long as the fixture, so the counts in a test cover everything logged
    // since it began, not just the last press.
    LogCapture log;
};

struct HingeCase {
    const char* what;
    Vec3 scale;
    DoorRotationLite::PositionOfHinge side;
    float yaw;
};

class HingeTest : public ::testing::TestWithParam<HingeCase> {};

// The hinge sits half the leaf's width from its centre along the long side: towards the
// leaf's -X (or +Z) for a left hinge, the other way for a right one.
TEST_P(HingeTest, SitsAtTheEndOfTheLongSideAndCarriesTheLeaf) {
    const HingeCase& c = GetParam();
    Log::SetConsole(false);
    game::RegisterGameTypes();
    World world;
    GameObject* leaf = world.CreateObject("Leaf");
    const Vec3 centre(2, 1, -3);
    leaf->GetTransform().SetPosition(centre);
    leaf->GetTransform().SetEulerAngles({0, c.yaw, 0});
    leaf->GetTransform().SetLocalScale(c.scale);
    auto* door = leaf->AddComponent<DoorRotationLite>();
    // The side has to be chosen before the tick below, which is when the hinge is placed.
    door->HingePosition = c.side;
    world.Tick(kStep);

    const Quat turn = Math::AngleAxis(c.yaw, Math::Up);
    // The comparison is strict, so a leaf with equal sides is treated as deep and its hinge lies
    // along Z.
    const bool wide = c.scale.x > c.scale.z;
    const Vec3 axis = wide ? turn * Math::Right * -1.0f : turn * Math::Forward;
    const float half = (wide ? c.scale.x : c.scale.z) * 0.5f;
    const float sign = c.side == DoorRotationLite::PositionOfHinge::Left ? 1.0f : -1.0f;
    // For the square leaf at yaw 0 the axis is (0, 0, 1) and half the width is 0.5, which puts a
    // left hinge at (2, 1, -2.5). For the wide left leaf at yaw 30 the axis is about (-0.866, 0,
    // 0.5), giving (1.567, 1, -2.75).
    const Vec3 expected = centre + axis * (half * sign);
    ASSERT_NE(door->Hinge(), nullptr);
    EXPECT_EQ(door->Hinge()->Name(), "hinge");
    EXPECT_EQ(leaf->Tag(), "Door");
    const Vec3 at = door->Hinge()->GetTransform().Position();
    EXPECT_NEAR(at.x, expected.x, 1e-4f) << c.what;
    EXPECT_NEAR(at.y, expected.y, 1e-4f) << c.what;
    EXPECT_NEAR(at.z, expected.z, 1e-4f) << c.what;
    // The hinge becomes the leaf's parent, so turning the hinge alone carries the leaf round with
    // it.
    EXPECT_EQ(leaf->GetTransform().Parent(), &door->Hinge()->GetTransform());
    // Closed, the leaf has not moved.
    EXPECT_NEAR(Math::Distance(leaf->GetTransform().Position(), centre), 0, 1e-4f) << c.what;

    // Open, the leaf's centre has turned 90 degrees about the hinge (to lower yaw).
    world.CreateObject("Probe")->AddComponent<Requester>()->StartCoroutine(door->Move());
    // Half a second is longer than a swing, so the door is at rest when it is measured.
    testing_support::RunFor(world, 0.5, kStep);
    // The offset from hinge to centre is turned by the swing angle and added back to the hinge,
    // which gives the expected centre without using the door's own calculation.
    const Vec3 swung = at + Math::AngleAxis(-90, Math::Up) * (centre - at);
    EXPECT_NEAR(Math::Distance(leaf->GetTransform().Position(), swung), 0, 1e-3f) << c.what;
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle between them, so 0.99999 allows about half a degree.
    EXPECT_GT(std::abs(glm::dot(leaf->GetTransform().Rotation(), Math::AngleAxis(-90, Math::Up) * turn)), 0.99999f)
        << c.what;
    Log::SetConsole(true);
}

// The slanted yaws give the hinge offset both an X and a Z part, so a mixed-up axis or sign shows
// in the position.
INSTANTIATE_TEST_SUITE_P(
    LeafShapes, HingeTest,
    ::testing::Values(HingeCase{"wide, left", {1, 2, 0.1f}, DoorRotationLite::PositionOfHinge::Left, 30},
                      HingeCase{"wide, right", {1, 2, 0.1f}, DoorRotationLite::PositionOfHinge::Right, 30},
                      HingeCase{"deep, left", {0.1f, 2, 1}, DoorRotationLite::PositionOfHinge::Left, -120},
                      HingeCase{"deep, right", {0.1f, 2, 1}, DoorRotationLite::PositionOfHinge::Right, -120},
                      HingeCase{"square counts as deep", {1, 2, 1}, DoorRotationLite::PositionOfHinge::Left, 0}));

struct SwingCase {
    DoorRotationLite::SideOfRotation side;
    float openGap;  // yaw change of the open door
};

class SwingTest : public DoorTest, public ::testing::WithParamInterface<SwingCase> {};

TEST_P(SwingTest, OpensWithinAThirdOfASecondEasedAndClosesWithTheOtherSound) {
    DoorRotationLite* door = Door("Leaf");
    // Set before the first tick, so the door starts up with the side under test.
    door->RotationSide = GetParam().side;
    auto* open = Named(world, "OpenSound")->GetComponent<AudioSource>();
    auto* close = Named(world, "CloseSound")->GetComponent<AudioSource>();
    world.Tick(kStep);
    Transform& hinge = door->Hinge()->GetTransform();
    const float closed = Yaw(hinge.Rotation());
    EXPECT_NEAR(closed, 0, 1e-3f);

    Press("Leaf");
    // No tick has run since the press. The swing is already pending and the sound already playing,
    // so both happen inside the call itself.
    EXPECT_TRUE(door->RotationPending);
    EXPECT_TRUE(open->IsPlaying());
    EXPECT_FALSE(close->IsPlaying());
    EXPECT_EQ(log.Count(LogLevel::Info, "Trigger Door Open"), 1);
    // Eased: the first and last steps are small, the middle ones large.
    std::vector<float> angles{std::abs(YawGap(Yaw(hinge.Rotation()), closed))};
    // Twenty-one frames are 0.35 s, just past the third of a second a swing takes, so the last
    // sample is the finished position.
    for (int frame = 0; frame < 21; ++frame) {
        world.Tick(kStep);
        angles.push_back(std::abs(YawGap(Yaw(hinge.Rotation()), closed)));
    }
    EXPECT_LT(angles[1] - angles[0], angles[10] - angles[9]);
    // The angle must never go back during the opening. The small slack absorbs rounding in the
    // conversion from quaternion to yaw.
    for (size_t i = 1; i < angles.size(); ++i) EXPECT_GE(angles[i] + 1e-3f, angles[i - 1]);
    EXPECT_FALSE(door->RotationPending);
    EXPECT_NEAR(YawGap(Yaw(hinge.Rotation()), closed), GetParam().openGap, 1e-3f);
    // Compares the full rotation with the door's stored target, a tighter check than the yaw, so
    // the swing has to finish on the target and not merely near it.
    EXPECT_TRUE(std::abs(glm::dot(hinge.Rotation(), door->GetFinalRot())) > 0.999999f);

    Press("Leaf");
    // The second press swings the other way. 0.4 s is 24 frames, enough for the closing to finish.
    Run(0.4f);
    EXPECT_TRUE(close->IsPlaying());
    EXPECT_EQ(log.Count(LogLevel::Info, "Trigger Door Close"), 1);
    EXPECT_NEAR(YawGap(Yaw(hinge.Rotation()), closed), 0, 1e-3f);
    EXPECT_FALSE(door->RotationPending);
}

INSTANTIATE_TEST_SUITE_P(Sides, SwingTest,
                         ::testing::Values(SwingCase{DoorRotationLite::SideOfRotation::Left, -90},
                                           SwingCase{DoorRotationLite::SideOfRotation::Right, 90}));

TEST_F(DoorTest, APressDuringASwingDoesNothing) {
    DoorRotationLite* door = Door("Leaf");
    world.Tick(kStep);
    Press("Leaf");
    // Six frames in, the door is still well short of the end of its swing, so the next press
    // arrives while it is pending.
    Run(0.1f);
    Press("Leaf");
    EXPECT_EQ(log.Count(LogLevel::Info, "Trigger Door Open"), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "Trigger Door Close"), 0);
    // The one accepted press has left this flag false, which makes the next accepted press the
    // closing one. The ignored press must not change it.
    EXPECT_FALSE(door->DoorOpenCloseCheck);
    // This completes the first swing, showing that the ignored press neither stopped nor reversed
    // it.
    Run(0.4f);
    EXPECT_NEAR(YawGap(Yaw(door->Hinge()->GetTransform().Rotation()), 0), -90, 1e-3f);
}

TEST_F(DoorTest, OneSwingAllowedThenTheDoorStaysOpen) {
    DoorRotationLite* door = Door("Leaf");
    door->TimesMoveable = 1;
    world.Tick(kStep);
    // Each press gets time for a whole swing, so the second and third are refused by the limit and
    // not by the guard against presses during a swing.
    for (int press = 0; press < 3; ++press) {
        Press("Leaf");
        Run(0.5f);
    }
    // The count is the telling check. Three unlimited swings would go open, closed, open and also
    // end at -90 degrees, so the angle alone could not show that the limit held.
    EXPECT_EQ(door->GetTimesRotated(), 1);
    EXPECT_FALSE(door->RotationPending);
    EXPECT_NEAR(YawGap(Yaw(door->Hinge()->GetTransform().Rotation()), 0), -90, 1e-3f);
}

TEST_F(DoorTest, ALeafOnItsHingeLineTurnsAboutItsOwnOrigin) {
    // The unary plus turns each lambda into a plain function pointer. Without it the two would
    // have different types and could not share one braced list.
    for (auto setUp : {+[](DoorRotationLite& d) { d.PivotPosition = DoorRotationLite::PositionOfPivot::CorrectlyPositioned; },
                       +[](DoorRotationLite& d) { d.DoorScale = DoorRotationLite::ScaleOfDoor::Other; }}) {
        GameObject* leaf = world.CreateObject("OwnPivot");
        leaf->GetTransform().SetPosition({-5, 1, 0});
        leaf->GetTransform().SetEulerAngles({0, 40, 0});
        leaf->AddComponent<BoxCollider>();
        auto* door = leaf->AddComponent<DoorRotationLite>();
        door->InitialAngle = 10;
        setUp(*door);
        world.Tick(kStep);
        // Neither setting creates a hinge, so the leaf itself is what turns and its position must
        // stay put.
        EXPECT_EQ(door->Hinge(), nullptr);
        const Quat start = Math::AngleAxis(40, Math::Up);
        probe->StartCoroutine(door->Move());
        Run(0.5f);
        EXPECT_NEAR(Math::Distance(leaf->GetTransform().Position(), {-5, 1, 0}), 0, 1e-5f);
        // The initial angle of 10 and the default swing of 90 add up to -100 degrees from the
        // placed rotation.
        EXPECT_GT(std::abs(glm::dot(leaf->GetTransform().Rotation(), Math::AngleAxis(-100, Math::Up) * start)), 0.99999f);
        probe->StartCoroutine(door->Move());
        Run(0.5f);
        // Closing returns the leaf to its initial angle, -10 degrees from where it was placed, and
        // not to the placed rotation itself.
        EXPECT_GT(std::abs(glm::dot(leaf->GetTransform().Rotation(), Math::AngleAxis(-10, Math::Up) * start)), 0.99999f);
        // The next round creates a leaf at the same spot, so this one is removed first.
        world.Destroy(leaf);
    }
}

// The requester owns the swing: gone mid-swing, the door stops where it is and keeps its
// swing pending; a door destroyed mid-swing ends the swing without touching freed memory.
TEST_F(DoorTest, ASwingEndsWithItsRequesterOrItsDoor) {
    DoorRotationLite* door = Door("Leaf");
    world.Tick(kStep);
    Press("Leaf");
    Run(0.1f);
    const Quat stopped = door->Hinge()->GetTransform().Rotation();
    // The probe pointer must not be used after this, nor Press, which goes through it. The second
    // half of the test therefore brings its own requester.
    world.Destroy(&probe->GetGameObject());
    Run(0.5f);
    EXPECT_TRUE(door->RotationPending);
    EXPECT_GT(std::abs(glm::dot(door->Hinge()->GetTransform().Rotation(), stopped)), 0.999999f);

    auto* other = world.CreateObject("Other")->AddComponent<Requester>();
    DoorRotationLite* pushed = Door("PushLeaf");
    world.Tick(kStep);
    other->StartCoroutine(pushed->Move());
    Run(0.1f);
    world.Destroy(Named(world, "PushLeaf"));
    // Ticking on after the door is gone gives the unfinished swing the chance to resume, which is
    // the moment being tested. The requester must survive it.
    Run(0.5f);
    EXPECT_TRUE(other->IsAlive());
}

TEST_F(DoorTest, AClosedLeafStopsAWalkerAndAnOpenOneLetsHimThrough) {
    world.Tick(kStep);
    GameObject* walker = world.CreateObject("Walker2");
    walker->GetTransform().SetPosition({10.2f, 1, -1.5f});
    auto* body = walker->AddComponent<CharacterController>();
    body->SetRadius(0.3f);
    body->SetHeight(1.8f);
    world.Tick(kStep);
    // Unhindered, this move would end at z 1.5. Stopping short of -0.3, the walker's own radius,
    // means the closed leaf held him back.
    body->Move({0, 0, 3});
    EXPECT_LT(walker->GetTransform().Position().z, -0.3f);
    // The swing is started directly on the door, leaving out the button with its sounds and flag.
    probe->StartCoroutine(Door("VolumeLeaf")->Move());
    Run(0.5f);
    // The same move again, from wherever the leaf stopped him. Even from the original z of -1.5 it
    // reaches 1.5, so passing 1 needs only a clear doorway.
    body->Move({0, 0, 3});
    EXPECT_GT(walker->GetTransform().Position().z, 1.0f);
}

struct VisitorCase {
    const char* tag;
    bool opens;
};

class DoorVolumeTest : public DoorTest, public ::testing::WithParamInterface<VisitorCase> {};

// Entering the volume opens the door for the two enemy tags and leaving closes it again. A visitor
// with the player's tag must leave it shut both times.
TEST_P(DoorVolumeTest, AnEnemyWalkingThroughOpensAndThenClosesTheDoor) {
    GameObject* walker = Named(world, "Walker");
    walker->SetTag(GetParam().tag);
    DoorRotationLite* door = Door("VolumeLeaf");
    world.Tick(kStep);
    const Quat closed = door->Hinge()->GetTransform().Rotation();
    walker->GetTransform().SetPosition({10, 1, 0.3f});
    // The walker stays until the swing is over, so his leaving finds the door at rest and can
    // close it.
    Run(0.5f);
    const float gap = YawGap(Yaw(door->Hinge()->GetTransform().Rotation()), Yaw(closed));
    EXPECT_NEAR(gap, GetParam().opens ? -90 : 0, 1e-3f) << GetParam().tag;
    walker->GetTransform().SetPosition({10, 1, 6});
    Run(0.5f);
    EXPECT_NEAR(YawGap(Yaw(door->Hinge()->GetTransform().Rotation()), Yaw(closed)), 0, 1e-3f) << GetParam().tag;
    // The volume plays no sound.
    EXPECT_EQ(log.Count(LogLevel::Info, "Trigger Door Open"), 0);
}

INSTANTIATE_TEST_SUITE_P(Visitors, DoorVolumeTest,
                         ::testing::Values(VisitorCase{"Enemy", true}, VisitorCase{"Enemy1", true},
                                           VisitorCase{"Player", false}));

TEST_F(DoorTest, AnEnemyLeavingDuringTheSwingLeavesTheDoorOpen) {
    GameObject* walker = Named(world, "Walker");
    walker->SetTag("Enemy");
    DoorRotationLite* door = Door("VolumeLeaf");
    world.Tick(kStep);
    walker->GetTransform().SetPosition({10, 1, 0.3f});
    // Only six frames pass before the walker leaves, so he goes while the door is still opening.
    // That exit starts no closing swing, and none follows once the opening ends.
    Run(0.1f);
    walker->GetTransform().SetPosition({10, 1, 6});
    Run(0.6f);
    EXPECT_NEAR(YawGap(Yaw(door->Hinge()->GetTransform().Rotation()), 0), -90, 1e-3f);

    // The button then closes it, with the sound its own flag names: the open sound.
    Press("VolumeLeaf");
    Run(0.5f);
    EXPECT_NEAR(YawGap(Yaw(door->Hinge()->GetTransform().Rotation()), 0), 0, 1e-3f);
    // The swing started by the volume didn't touch the button's flag, so the first press still
    // counts as an opening one although the door moves to closed.
    EXPECT_EQ(log.Count(LogLevel::Info, "Trigger Door Open"), 1);
}

TEST_F(DoorTest, ASwingPushesAndWakesABodyRestingAgainstTheLeaf) {
    GameObject* crate = Named(world, "Crate");
    Run(4);  // long enough for the crate to settle and fall asleep
    // Sampled after the crate has settled, so the difference measured below comes from the leaf
    // and not from the crate's own fall.
    const Vec3 rest = crate->GetTransform().Position();
    Press("PushLeaf");
    Run(1);
    EXPECT_GT(crate->GetTransform().Position().z - rest.z, 0.1f);
}

TEST_F(DoorTest, TheCarFrontOpensAndClosesThroughTheCarAnimator) {
    world.AddSystem(std::make_unique<AnimationSystem>());
    GameObject* car = world.CreateObject("CarModel");
    // The bonnet hangs two levels below the object with the animator, and it is the bonnet's local
    // rotation that the animation must change.
    GameObject* body = world.CreateObject("Car", &car->GetTransform());
    GameObject* bonnet = world.CreateObject("Bonnet", &body->GetTransform());
    bonnet->SetTag("CarFront");
    auto* animator = car->AddComponent<Animator>();
    animator->controller = "CarFront";
    world.Tick(kStep);
    // The flag starts true, meaning the front is closed. Each call flips it through the reference,
    // so the calls alternate between opening and closing without the test resetting anything.
    for (bool open : {true, false, true}) {
        doors::DoorOpenFunction(*probe, bonnet, animator, carFront);
        EXPECT_EQ(animator->GetBool("FrontOpen"), open);
        EXPECT_EQ(animator->GetBool("FrontClose"), !open);
        EXPECT_EQ(carFront, !open);
        Run(1);
        // DeltaAngle brings the result into a half-turn either way, so an angle read as 312
        // degrees compares as -48.
        EXPECT_NEAR(Math::DeltaAngle(0, Math::EulerAngles(bonnet->GetTransform().LocalRotation()).x), open ? -48 : 0, 0.01f) << open;
    }
    // The car front is handled by the animator alone and must not go through the door's sound
    // branch.
    EXPECT_EQ(log.Count(LogLevel::Info, "Trigger Door Open"), 0);
}

TEST_F(DoorTest, TheInteractorShowsItsHintOnADoorAndHoldingTheKeySwingsItToAndFro) {
    auto* input = world.AddSystem(std::make_unique<InputSystem>(std::make_unique<testing_support::FrameInput>()));
    GameObject* eye = world.CreateObject("Eye");
    eye->AddComponent<Camera>();
    // Square on to the leaf's middle, two metres away.
    eye->GetTransform().SetPosition(Vec3(0, 1, 0) - Math::AngleAxis(30, Math::Up) * Math::Forward * 2.0f);
    eye->GetTransform().SetEulerAngles({0, 30, 0});
    auto* finder = eye->AddComponent<DoorDetectionLite>();
    // Only the hint is given a template. The crosshair is left unset on purpose, and the log check
    // below expects that to be reported once.
    finder->TextPrefab = Template::FromJson("Hint", Json{{"name", "Hint"}});
    DoorRotationLite* door = Door("Leaf");
    door->RotationAngle = 10;  // a small swing keeps the leaf under the ray
    auto hold = [&](bool down) {
        auto source = std::make_unique<testing_support::FrameInput>();
        // The flag is captured by value because the source keeps calling this after hold has
        // returned.
        source->next = [down](InputState& s) { s.SetKey(Key::E, down); };
        input->SetSource(std::move(source));
    };
    world.Tick(kStep);
    EXPECT_EQ(eye->Name(), "Player");
    EXPECT_TRUE(finder->InReach);
    EXPECT_TRUE(finder->TextActive);
    ASSERT_TRUE(finder->TextPrefabInstance);
    EXPECT_EQ(log.Count(LogLevel::Info, "<color=yellow><b>No CrosshairPrefab was found.</b></color>"), 1);

    // Held down, each swing starts in the first frame after the last one ended.
    hold(true);
    int swings = 0;
    bool was = false;
    for (int frame = 0; frame < 90; ++frame) {
        world.Tick(kStep);
        // Counts the frames where pending turns from false to true, so a swing that lasts many
        // frames is counted once.
        if (door->RotationPending && !was) ++swings;
        // A frame at rest is followed at once by the next swing.
        EXPECT_TRUE(was || door->RotationPending || frame == 0) << frame;
        was = door->RotationPending;
    }
    // Ninety frames are 1.5 s. At about 21 frames for a swing and its single frame of rest, four
    // complete and a fifth begins.
    EXPECT_GE(swings, 4);  // a swing takes a third of a second
    hold(false);
    Run(0.5f);

    // 210 is the earlier 30 plus a half turn, so the ray now points away from the leaf. Losing
    // sight of it must clear the reach flag and also remove the hint object.
    eye->GetTransform().SetEulerAngles({0, 210, 0});
    world.Tick(kStep);
    EXPECT_FALSE(finder->InReach);
    EXPECT_FALSE(finder->TextActive);
    EXPECT_FALSE(finder->TextPrefabInstance);
}

}  // namespace
