// The sandbox room as a player meets it, headless: the shipped scene with its first-person
// player, driven through the on-screen controls (movement pad, look field, Jump button,
// Menu) by scripted pointer and touch input, and walked into its walls and furniture.
#include "engine/audio/AudioListener.h"
#include "engine/character/FirstPersonController.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Cursor.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/ui/Layout.h"
#include "engine/ui/OnScreenButton.h"
#include "engine/ui/OnScreenStick.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"

#include <gtest/gtest.h>

#include "support/FrameInput.h"

#include <functional>

using namespace engine;

namespace {

using testing_support::FrameInput;

class Sandbox : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Log::SetConsole(false);
        game::RegisterGameTypes();
    }
    void SetUp() override {
        input = world.AddSystem(std::make_unique<InputSystem>(std::unique_ptr<InputSource>(feed = new FrameInput)));
        ui = world.AddSystem(std::make_unique<UiSystem>(world));
        ASSERT_TRUE(world.LoadSceneNow("Sandbox"));
        player = world.Find("Player");
        ASSERT_NE(player, nullptr);
    }
    void Frame(std::function<void(InputState&)> in = nullptr) {
        feed->next = std::move(in);
        world.Tick(1 / 60.f);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    UiRect RectOf(const std::string& name) {
        for (const UiElement& e : UiLayout::Build(world, ui->ScreenSize()))
            if (e.object->Name() == name) return e.rect;
        ADD_FAILURE() << name << " is not laid out";
        return {};
    }
    Vec3 Position() const { return player->GetTransform().Position(); }
    float Yaw() const { return player->GetTransform().EulerAngles().y; }

    World world;
    FrameInput* feed = nullptr;
    InputSystem* input = nullptr;
    UiSystem* ui = nullptr;
    GameObject* player = nullptr;
};

TEST_F(Sandbox, MovementPadDrivesTheAxesWhileHeldAndWalksThePlayer) {
    const UiRect pad = RectOf("MovePad");
    const float half = pad.Size().x / 2;
    auto* stick = world.Find("MovePad")->GetComponent<OnScreenStick>();
    // Facing the length of the room, with nothing in the way.
    player->GetTransform().SetPosition({-1.2f, 0.98f, 3.2f});
    player->GetTransform().SetRotation(Math::Euler(0, 180, 0));
    Frames(2);
    const Vec3 start = Position();
    const Vec3 forward = player->GetTransform().Forward();

    // A finger well past the top edge: full forward, the length held to 1.
    Frame([&](InputState& s) { s.SetTouch(0, pad.Center() + Vec2(0, half * 0.5f), TouchPhase::Began); });
    EXPECT_NEAR(input->State().GetAxis("Vertical"), 0.5f, 1e-3);
    EXPECT_NEAR(input->State().GetAxis("Horizontal"), 0, 1e-3);
    Frame([&](InputState& s) { s.SetTouch(0, pad.Center() + Vec2(0, half * 3), TouchPhase::Moved); });
    Frame();  // the pad follows the finger in its Update
    EXPECT_NEAR(input->State().GetAxis("Vertical"), 1, 1e-3);
    EXPECT_TRUE(stick->Held());
    auto* knob = world.Find("MoveKnob")->GetComponent<RectTransform>();
    EXPECT_NEAR(knob->anchoredPosition.y, stick->knobTravel, 1e-3) << "the knob shows the push";
    Frames(40);
    const Vec3 walked = Position() - start;
    EXPECT_GT(glm::dot(walked, forward), 1.0f) << "about two thirds of a second at 3 m/s";
    EXPECT_NEAR(Position().y, start.y, 0.02f) << "on the floor";

    // Let go: the axes return to the keys (nothing held), the player stops.
    Frame([&](InputState& s) { s.SetTouch(0, pad.Center(), TouchPhase::Ended); });
    Frame();
    EXPECT_FALSE(stick->Held());
    EXPECT_EQ(input->State().GetAxis("Vertical"), 0);
    EXPECT_EQ(knob->anchoredPosition, Vec2(0, 0));
    const Vec3 stopped = Position();
    Frames(10);
    EXPECT_LT(glm::length(Position() - stopped), 1e-3f);

    // The keys still walk afterwards.
    Frame([](InputState& s) { s.SetKey(Key::W, true); });
    Frames(30);
    EXPECT_GT(glm::dot(Position() - stopped, forward), 0.3f);
}

TEST_F(Sandbox, PadLetsGoOfACancelledFingerAndOfTheMouse) {
    const UiRect pad = RectOf("MovePad");
    auto* stick = world.Find("MovePad")->GetComponent<OnScreenStick>();
    Frame([&](InputState& s) { s.SetTouch(0, pad.Center() + Vec2(-pad.Size().x / 2, 0), TouchPhase::Began); });
    EXPECT_NEAR(input->State().GetAxis("Horizontal"), -1, 1e-3);
    Frame([&](InputState& s) { s.SetTouch(0, pad.Center(), TouchPhase::Canceled); });
    Frame();
    EXPECT_FALSE(stick->Held());
    EXPECT_EQ(input->State().GetAxis("Horizontal"), 0);

    // The mouse works the pad the same way.
    Frame([&](InputState& s) {
        s.SetPointer(pad.Center() + Vec2(pad.Size().x / 4, 0));
        s.SetMouseButton(0, true);
    });
    EXPECT_NEAR(input->State().GetAxis("Horizontal"), 0.5f, 1e-3);
    Frame([&](InputState& s) { s.SetMouseButton(0, false); });
    EXPECT_EQ(input->State().GetAxis("Horizontal"), 0);

    // Hidden while held (a menu covers it): it lets go, and a later release is nothing.
    Frame([&](InputState& s) { s.SetTouch(2, pad.Center() + Vec2(0, -pad.Size().y / 2), TouchPhase::Began); });
    EXPECT_NEAR(input->State().GetAxis("Vertical"), -1, 1e-3);
    world.Find("MovePad")->SetActive(false);
    EXPECT_EQ(input->State().GetAxis("Vertical"), 0);
    Frame([&](InputState& s) { s.SetTouch(2, pad.Center(), TouchPhase::Ended); });
    EXPECT_EQ(input->State().GetAxis("Vertical"), 0);
}

TEST_F(Sandbox, JumpButtonJumpsOnATapAndHoldsJumpWhilePressed) {
    const UiRect jump = RectOf("JumpButton");
    Frames(5);
    const float floorY = Position().y;
    // A tap that begins and ends within one frame still jumps.
    Frame([&](InputState& s) {
        s.SetTouch(1, jump.Center(), TouchPhase::Began);
        s.SetTouch(1, jump.Center(), TouchPhase::Ended);
    });
    EXPECT_TRUE(input->State().GetButtonDown("Jump"));
    EXPECT_FALSE(input->State().GetButton("Jump"));
    float highest = floorY;
    for (int i = 0; i < 30; ++i) {
        Frame();
        highest = std::max(highest, Position().y);
    }
    EXPECT_GT(highest, floorY + 0.3f);
    Frames(60);
    EXPECT_NEAR(Position().y, floorY, 0.02f) << "back on the floor";

    // Held with the mouse: held until the release, pressed only on the first frame.
    Frame([&](InputState& s) {
        s.SetPointer(jump.Center());
        s.SetMouseButton(0, true);
    });
    EXPECT_TRUE(input->State().GetButtonDown("Jump"));
    Frame();
    EXPECT_TRUE(input->State().GetButton("Jump"));
    EXPECT_FALSE(input->State().GetButtonDown("Jump"));
    Frame([&](InputState& s) { s.SetMouseButton(0, false); });
    EXPECT_FALSE(input->State().GetButton("Jump"));
    EXPECT_TRUE(input->State().GetButtonUp("Jump"));

    // Two fingers on it: held until the last one lifts; switched off, it lets go.
    Frame([&](InputState& s) {
        s.SetTouch(0, jump.Center(), TouchPhase::Began);
        s.SetTouch(1, jump.Center() + Vec2(10, 0), TouchPhase::Began);
    });
    Frame([&](InputState& s) { s.SetTouch(0, jump.Center(), TouchPhase::Ended); });
    EXPECT_TRUE(input->State().GetButton("Jump"));
    world.Find("JumpButton")->GetComponent<OnScreenButton>()->SetEnabled(false);
    EXPECT_FALSE(input->State().GetButton("Jump"));
    Frame([&](InputState& s) { s.SetTouch(1, jump.Center(), TouchPhase::Ended); });
    EXPECT_FALSE(input->State().GetButton("Jump"));
}

TEST_F(Sandbox, DragOnTheLookFieldTurnsThePlayerAndADragOnThePadDoesNot) {
    const UiRect field = RectOf("LookField");
    const UiRect pad = RectOf("MovePad");
    Frames(2);
    const float yaw = Yaw();
    const Vec2 at = field.Center();
    Frame([&](InputState& s) { s.SetTouch(0, at, TouchPhase::Began); });
    for (int i = 1; i <= 10; ++i) Frame([&](InputState& s) { s.SetTouch(0, at + Vec2(10.f * i, 0), TouchPhase::Moved); });
    Frame([&](InputState& s) { s.SetTouch(0, at + Vec2(100, 0), TouchPhase::Ended); });
    // 100 pixels at 0.2 degrees a pixel.
    EXPECT_NEAR(std::fmod(Yaw() - yaw + 360, 360.f), 20, 0.5f);

    const float after = Yaw();
    Frame([&](InputState& s) { s.SetTouch(0, pad.Center(), TouchPhase::Began); });
    for (int i = 1; i <= 5; ++i)
        Frame([&](InputState& s) { s.SetTouch(0, pad.Center() + Vec2(5.f * i, 0), TouchPhase::Moved); });
    EXPECT_NEAR(Yaw(), after, 1e-3) << "the pad is not part of the look field";
    Frame([&](InputState& s) { s.SetTouch(0, pad.Center(), TouchPhase::Ended); });
}

TEST_F(Sandbox, MenuButtonOpensThePanelAndCloseShutsIt) {
    GameObject* panel = world.FindById(50);  // inactive, so Find does not see it
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->ActiveSelf());
    const UiRect menu = RectOf("MenuButton");
    // The mouse captured for looking has no place on screen: its clicks press nothing,
    // wherever its virtual pointer has wandered.
    Cursor::SetLocked(true);
    Frame([&](InputState& s) {
        s.SetPointer(menu.Center());
        s.SetMouseButton(0, true);
    });
    Frame([&](InputState& s) { s.SetMouseButton(0, false); });
    Cursor::SetLocked(false);
    EXPECT_FALSE(panel->ActiveSelf());

    Frame([&](InputState& s) { s.SetTouch(0, menu.Center(), TouchPhase::Began); });
    Frame([&](InputState& s) { s.SetTouch(0, menu.Center(), TouchPhase::Ended); });
    ASSERT_TRUE(panel->ActiveSelf());
    const UiRect close = RectOf("CloseButton");
    Frame([&](InputState& s) {
        s.SetPointer(close.Center());
        s.SetMouseButton(0, true);
    });
    Frame([&](InputState& s) { s.SetMouseButton(0, false); });
    EXPECT_FALSE(panel->ActiveSelf());
}

// The menu looks modal, so it is: Escape opens it, the game stands still behind it and
// nothing there takes a press; Escape closes it; Quit asks the game to end.
TEST_F(Sandbox, EscapeOpensTheMenuWhichPausesTheRoomBehindIt) {
    GameObject* panel = world.FindById(50);
    ASSERT_NE(panel, nullptr);
    auto escape = [&] {
        Frame([](InputState& s) { s.SetKey(Key::Escape, true); });
        Frame([](InputState& s) { s.SetKey(Key::Escape, false); });
    };
    escape();
    ASSERT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(world.GetTime().timeScale, 0);
    EXPECT_TRUE(AudioListener::Paused());
    const Vec3 before = Position();
    const float yaw = Yaw();
    const UiRect field = RectOf("LookField");
    Frame([&](InputState& s) {
        s.SetKey(Key::W, true);
        s.SetTouch(0, field.Center(), TouchPhase::Began);
    });
    for (int i = 1; i <= 20; ++i)
        Frame([&](InputState& s) { s.SetTouch(0, field.Center() + Vec2(10.f * i, 0), TouchPhase::Moved); });
    Frame([&](InputState& s) {
        s.SetKey(Key::W, false);
        s.SetTouch(0, field.Center(), TouchPhase::Ended);
    });
    EXPECT_LT(glm::length(Position() - before), 1e-4f) << "no walking behind the menu";
    EXPECT_NEAR(Yaw(), yaw, 1e-3) << "no looking either";
    escape();
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(world.GetTime().timeScale, 1);
    EXPECT_FALSE(AudioListener::Paused());

    escape();
    const UiRect quit = RectOf("QuitButton");
    Frame([&](InputState& s) { s.SetTouch(0, quit.Center(), TouchPhase::Began); });
    Frame([&](InputState& s) { s.SetTouch(0, quit.Center(), TouchPhase::Ended); });
    EXPECT_TRUE(Application::QuitRequested());
    Application::ClearQuitRequest();
}

// Walking straight ahead with W from a chosen spot: the room and its furniture (the models'
// own colliders: boxes, and the bed's triangles) stop the player at the obstacle's face, a
// capsule radius away, and it never climbs onto them.
struct WalkCase {
    const char* obstacle;
    Vec3 start;
    float yaw;      // degrees; 0 walks along +Z, 90 along +X
    int axis;       // 0 x, 2 z
    float face;     // the obstacle's face on that axis
};

class SandboxWalk : public Sandbox, public testing::WithParamInterface<WalkCase> {};

TEST_P(SandboxWalk, StopsAtTheObstacle) {
    const WalkCase& c = GetParam();
    player->GetTransform().SetPosition(c.start);
    player->GetTransform().SetRotation(Math::Euler(0, c.yaw, 0));
    Frame([](InputState& s) { s.SetKey(Key::W, true); });
    for (int i = 0; i < 240; ++i) {
        Frame();
        ASSERT_NEAR(Position().y, c.start.y, 0.03f) << "frame " << i << ": stays on the floor";
    }
    const float radius = 0.4f;
    const float direction = c.face > c.start[c.axis] ? 1.f : -1.f;
    const float stop = Position()[c.axis];
    EXPECT_NEAR(stop, c.face - direction * radius, 0.12f) << "stopped at the " << c.obstacle;
    const float before = stop;
    Frames(30);
    EXPECT_NEAR(Position()[c.axis], before, 1e-3) << "and stays stopped";
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, SandboxWalk,
    testing::Values(WalkCase{"back wall", {-1.2f, 0.98f, 3.2f}, 180, 2, -4.0f},
                    WalkCase{"right wall", {-0.4f, 0.98f, -1.5f}, 90, 0, 3.0f},
                    WalkCase{"door", {0.f, 0.98f, 2.5f}, 0, 2, 3.99f},
                    WalkCase{"bookcase", {0.f, 0.98f, -1.2f}, 270, 0, -2.65f},
                    WalkCase{"table", {2.6f, 0.98f, 0.6f}, 270, 0, 1.9f},
                    WalkCase{"wardrobe", {-0.2f, 0.98f, -3.1f}, 270, 0, -2.34f},
                    WalkCase{"bed", {1.95f, 0.98f, -0.5f}, 180, 2, -1.955f}),
    [](const testing::TestParamInfo<WalkCase>& info) {
        std::string n = info.param.obstacle;
        std::erase(n, ' ');
        return n;
    });

}  // namespace
