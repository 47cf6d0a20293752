// The player's movers and looks: the physics-body walker (jump latch, jump speed, ground
// and air control), the smoothed mouse look's limits, and the touch field feeding the
// first-person controller's look.
#include "engine/character/FirstPersonController.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/scene/Template.h"
#include "engine/ui/Ui.h"
#include "game/GameTypes.h"
#include "game/player/FixedTouchField.h"
#include "game/player/MouseLook.h"
#include "game/player/MyScripts.h"
#include "game/player/PlayerMovement.h"

#include <gtest/gtest.h>

#include "support/FrameInput.h"
#include "support/TempDir.h"

#include <functional>

using namespace engine;

namespace {

using testing_support::FrameInput;

// Records the body's velocity when its FixedUpdate runs (before or after the walker's,
// by creation order), so the walker's own change can be told from the physics step.
class VelocityProbe : public Component {
public:
    Vec3 seen{0, 0, 0};
    void FixedUpdate() override { seen = GetComponent<Rigidbody>()->velocity; }
};

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        game::RegisterGameTypes();
        input = world.AddSystem(std::make_unique<InputSystem>(std::make_unique<FrameInput>()));
        GameObject* floor = world.CreateObject("Floor");
        floor->GetTransform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({100, 1, 100});
    }
    void TearDown() override { Log::SetConsole(true); }

    void Next(std::function<void(InputState&)> f) {
        // The feed is the system's source; reach it through a fresh one each time.
        auto source = std::make_unique<FrameInput>();
        source->next = std::move(f);
        input->SetSource(std::move(source));
    }

    // A capsule body standing at `height` (feet), with the walker between two probes.
    void MakeWalker(float height) {
        body = world.CreateObject("Body");
        body->GetTransform().SetPosition({0, height + 1, 0});
        body->AddComponent<CapsuleCollider>();
        rb = body->AddComponent<Rigidbody>();
        before = body->AddComponent<VelocityProbe>();
        walker = body->AddComponent<PlayerMovement>();
        after = body->AddComponent<VelocityProbe>();
        GameObject* head = world.CreateObject("Head", &body->GetTransform());
        head->GetTransform().SetLocalPosition({0, 0.8f, 0});
        walker->LookTransform = head;
    }
    void Step() { world.Tick(0.02f); }

    World world;
    InputSystem* input = nullptr;
    GameObject* body = nullptr;
    Rigidbody* rb = nullptr;
    PlayerMovement* walker = nullptr;
    VelocityProbe* before = nullptr;
    VelocityProbe* after = nullptr;
};

TEST_F(PlayerTest, StartTakesOverRotationAndGravity) {
    MakeWalker(0);
    Step();
    EXPECT_TRUE(rb->freezeRotation);
    EXPECT_FALSE(rb->useGravity);
    for (int i = 0; i < 50; ++i) Step();
    EXPECT_NEAR(body->GetTransform().Position().y, 1, 0.05f);  // its own gravity holds it down
}

TEST_F(PlayerTest, JumpSetsExactlyFiveUpwardsOnTheGround) {
    MakeWalker(0);
    for (int i = 0; i < 30; ++i) Step();
    // Moving up or down already: the jump replaces it with exactly the jump speed.
    for (float vertical : {0.0f, -3.0f, 2.0f}) {
        SCOPED_TRACE(vertical);
        body->GetTransform().SetPosition({0, 1, 0});
        rb->velocity = {0, vertical, 0};
        Next([](InputState& s) { s.SetButton("Jump", true); });
        Step();  // the press is caught by this frame's Update, after its physics step
        EXPECT_TRUE(walker->JumpRequested());
        Step();
        EXPECT_FLOAT_EQ(after->seen.y, 5.0f);
        EXPECT_FALSE(walker->JumpRequested());
        Next([](InputState& s) { s.SetButton("Jump", false); });
        for (int i = 0; i < 80; ++i) Step();
    }
}

TEST_F(PlayerTest, JumpInTheAirIsDroppedAtTheNextStep) {
    MakeWalker(5);
    Step();
    Next([](InputState& s) { s.SetButton("Jump", true); });
    Step();
    EXPECT_TRUE(walker->JumpRequested());
    Step();
    EXPECT_FALSE(walker->JumpRequested());
    EXPECT_EQ(after->seen.y, before->seen.y);
    EXPECT_LT(after->seen.y, 0.0f);
}

TEST_F(PlayerTest, JumpPressWaitsForTheNextPhysicsStep) {
    MakeWalker(0);
    for (int i = 0; i < 30; ++i) Step();
    world.Tick(0.015f);  // 0.015 of the next 0.02 s: no step yet
    Next([](InputState& s) { s.SetButton("Jump", true); });
    world.Tick(0.003f);  // still none
    EXPECT_TRUE(walker->JumpRequested());
    Next([](InputState& s) { s.SetButton("Jump", false); });
    world.Tick(0.003f);  // the step: jump
    EXPECT_FALSE(walker->JumpRequested());
    EXPECT_FLOAT_EQ(after->seen.y, 5.0f);
}

TEST_F(PlayerTest, ControlLimitsPerStep) {
    struct Case {
        const char* name;
        float feet;       // height of the feet: 0 stands, 5 is in the air
        Vec3 velocity;    // before the step
        float vertical;   // "Vertical" axis
        float expected;   // horizontal speed change the walker applies
    };
    const std::vector<Case> cases = {
        {"no input on the ground brakes by 1", 0, {6, 0, 0}, 0, 1.0f},
        {"no input in the air brakes by 0.2", 5, {6, 0, 0}, 0, 0.2f},
        {"small correction is made whole", 0, {0.5f, 0, 0}, 0, 0.5f},
        {"walking from rest on the ground", 0, {0, 0, 0}, 1, 1.0f},
        // Falling at 20 with 8 wanted across: the limit covers the whole (8, 20) change.
        {"fast fall leaves little air control", 5, {0, -20, 0}, 1, 0.2f * 8 / std::sqrt(8.0f * 8 + 20 * 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        world.~World();
        new (&world) World();
        SetUp();
        MakeWalker(c.feet);
        Step();
        body->GetTransform().SetPosition({0, c.feet + 1, 0});
        rb->velocity = c.velocity;
        const float axis = c.vertical;
        Next([axis](InputState& s) { s.SetAxis("Vertical", axis); });
        Step();
        Vec3 change = after->seen - before->seen;
        EXPECT_NEAR(glm::length(Vec2(change.x, change.z)), c.expected, 1e-4f);
        EXPECT_EQ(change.y, 0);  // walking never alters vertical speed
    }
}

TEST_F(PlayerTest, MouseLookTurnsFreelyAndHoldsTheTilt) {
    GameObject* cam = world.CreateObject("Camera");
    auto* look = cam->AddComponent<MouseLook>();
    Step();
    // Big upward moves: the tilt stops at 90 degrees (each frame of input overshoots once),
    // the turn goes on past a full circle.
    Next([](InputState& s) {
        s.SetAxis("Mouse X", 30);
        s.SetAxis("Mouse Y", 30);
    });
    for (int i = 0; i < 20; ++i) {
        Step();
        EXPECT_LE(look->MouseAbsolute().y, 90.0f);
    }
    EXPECT_FLOAT_EQ(look->MouseAbsolute().y, 90.0f);
    EXPECT_GT(look->MouseAbsolute().x, 360.0f);
    Next([](InputState& s) {
        s.SetAxis("Mouse X", 0);
        s.SetAxis("Mouse Y", 0);
    });
    for (int i = 0; i < 40; ++i) Step();  // the smoothing runs out
    EXPECT_FLOAT_EQ(look->MouseAbsolute().y, 90.0f);
    EXPECT_NEAR(cam->GetTransform().Forward().y, 1, 1e-3f);  // straight up, held there
    // Steady input reaches sensitivity × smoothing per frame after the smoothing settles.
    Next([](InputState& s) {
        s.SetAxis("Mouse X", 1);
        s.SetAxis("Mouse Y", 0);
    });
    for (int i = 0; i < 30; ++i) Step();
    float x0 = look->MouseAbsolute().x;
    Step();
    EXPECT_NEAR(look->MouseAbsolute().x - x0, 4.0f, 1e-3f);
}

TEST_F(PlayerTest, TouchFieldDragTurnsTheControllerAndStopsOnLift) {
    // The field comes after the player, so its own Update runs after the player's.
    GameObject* player = world.CreateObject("Player");
    player->GetTransform().SetPosition({0, 1.08f, 0});
    player->AddComponent<CharacterController>();
    auto* fps = player->AddComponent<FirstPersonController>();
    GameObject* cam = world.CreateObject("Camera", &player->GetTransform());
    fps->camera = cam;
    auto* feeder = player->AddComponent<MyScripts>();
    GameObject* field = world.CreateObject("TouchField");
    auto* touch = field->AddComponent<FixedTouchField>();
    feeder->TouchField = touch;

    Next([](InputState& s) { s.SetPointer({100, 100}); });
    Step();
    ASSERT_TRUE(Ui::PointerDown(*field));
    EXPECT_TRUE(touch->Pressed);
    EXPECT_EQ(touch->PointerId, -1);  // the mouse
    Next([](InputState& s) { s.SetPointer({110, 95}); });
    Step();
    EXPECT_EQ(touch->TouchDist, Vec2(10, -5));
    EXPECT_EQ(fps->look.lookAxis, Vec2(10, -5));
    EXPECT_NEAR(Math::EulerAngles(player->GetTransform().Rotation()).y, 20, 1e-3f);  // 10 × 2
    EXPECT_NEAR(fps->look.Tilt(), 10, 1e-3f);                                        // down by 5 × 2

    // Lifted while the pointer still moves: nothing turns from that frame on.
    ASSERT_TRUE(Ui::PointerUp(*field));
    Next([](InputState& s) { s.SetPointer({150, 95}); });
    Step();
    EXPECT_EQ(touch->TouchDist, Vec2(0, 0));
    EXPECT_EQ(fps->look.lookAxis, Vec2(0, 0));
    EXPECT_NEAR(Math::EulerAngles(player->GetTransform().Rotation()).y, 20, 1e-3f);

    // The tilt holds at the controller's limit.
    fps->look.lookAxis = Vec2(0, 1000);
    player->GetComponent<MyScripts>()->SetEnabled(false);
    Step();
    EXPECT_FLOAT_EQ(fps->look.Tilt(), -90);
}

TEST_F(PlayerTest, FirstPersonControllerWalksAndJumps) {
    GameObject* player = world.CreateObject("Player");
    player->GetTransform().SetPosition({0, 1.08f, 0});
    auto* cc = player->AddComponent<CharacterController>();
    auto* fps = player->AddComponent<FirstPersonController>();
    for (int i = 0; i < 10; ++i) Step();
    ASSERT_TRUE(cc->IsGrounded());
    Next([](InputState& s) { s.SetAxis("Vertical", 1); });
    for (int i = 0; i < 50; ++i) Step();
    EXPECT_NEAR(player->GetTransform().Position().z, 5, 0.2f);  // walk speed 5 for 1 s
    EXPECT_NEAR(cc->Velocity().z, fps->walkSpeed, 0.01f);
    Next([](InputState& s) {
        s.ClearAxis("Vertical");
        s.SetButton("Jump", true);
    });
    float top = 0;
    for (int i = 0; i < 10; ++i) {
        Step();
        top = std::max(top, player->GetTransform().Position().y);
    }
    EXPECT_TRUE(fps->IsJumping());
    EXPECT_GT(top, 1.08f + 1.0f);
    Next([](InputState& s) { s.SetButton("Jump", false); });
    for (int i = 0; i < 100; ++i) Step();
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_NEAR(player->GetTransform().Position().y, 1.08f, 0.01f);
}

}  // namespace

namespace {

TEST_F(PlayerTest, PlayerTemplateWalksAndTurnsFromTheTouchField) {
    Layers::LoadNames(testing_support::ShippedAssets() + "/settings/layers.json");
    auto text = Files::ReadAll(testing_support::ShippedAssets() + "/templates/Player.json");
    ASSERT_TRUE(text);
    Template player = Template::FromJson("Player", Json::parse(*text)["object"]);
    GameObject* field = world.CreateObject("TouchField");
    auto* touch = field->AddComponent<FixedTouchField>();
    LogCapture log;
    GameObject* p = world.Instantiate(player, Vec3(0, 0.98f, 0), Quat(1, 0, 0, 0));
    ASSERT_NE(p, nullptr);
    for (const auto& line : log.Lines()) ADD_FAILURE() << line.text;  // every field of the template is known
    EXPECT_TRUE(p->CompareTag("Player"));
    p->GetComponent<MyScripts>()->TouchField = touch;
    auto* fps = p->GetComponent<FirstPersonController>();
    ASSERT_NE(fps, nullptr);
    ASSERT_NE(fps->camera.Get(), nullptr);
    EXPECT_EQ(fps->camera->Name(), "FirstPersonCharacter");

    Next([](InputState& s) {
        s.SetAxis("Vertical", 1);
        s.SetPointer({200, 200});
    });
    Step();
    ASSERT_TRUE(Ui::PointerDown(*field));
    Next([](InputState& s) { s.SetPointer({250, 200}); });  // 50 px right: a turn of 10 degrees
    for (int i = 0; i < 50; ++i) Step();
    EXPECT_NEAR(Math::EulerAngles(p->GetTransform().Rotation()).y, 10, 1e-3f);
    const Vec3 at = p->GetTransform().Position();
    EXPECT_NEAR(glm::length(Vec2(at.x, at.z)), 3 * 0.98f, 0.2f);  // walk speed 3, first frame at rest
    EXPECT_TRUE(p->GetComponent<CharacterController>()->IsGrounded());
}

}  // namespace
