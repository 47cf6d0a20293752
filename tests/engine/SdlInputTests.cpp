// What the window's input source makes of SDL's events, fed straight in (no display and
// no SDL start-up needed).
#include "engine/input/Cursor.h"
#include "engine/input/InputState.h"
#include "engine/render/SdlInputSource.h"
#include "engine/platform/Log.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>

#include <cstring>

using namespace engine;

namespace {

// Tests queue hand-made SDL events on the source, call Frame to turn them into input state, and
// then read that state. Nothing queued shows in the state before the next Frame.
class SdlInput : public testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        source.SetWindowSize(640, 360, 1280, 720);  // a HiDPI window: two pixels per point
        // The cursor lock is static and outlives a test, so it is reset here and again in
        // TearDown.
        Cursor::SetLocked(false);
    }
    void TearDown() override {
        Cursor::SetLocked(false);
        Log::SetConsole(true);
    }
    // The order matters. Clearing first ends the presses and releases of the previous frame,
    // polling then applies the queued events, and the axes are updated last so that they see the
    // new key states. The clock and the axes both advance by 0.02 seconds.
    void Frame() {
        time += 0.02;
        state.ClearFrame();
        source.Poll(world, time, state);
        state.UpdateAxes(0.02f);
    }
    // Within the fixture and its tests this function hides the type engine::Key. Key::W still
    // works, because a name before :: is looked up as a type or namespace only, but the bare type
    // has to be written engine::Key.
    void Key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        source.QueueEvent(e);
    }
    // SDL gives finger positions as fractions of the window, from 0 to 1, with y counted from the
    // top.
    void Finger(SDL_FingerID id, float x, float y, Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        source.QueueEvent(e);
    }
    // Turns -1..1 into SDL's 16-bit range. The cast cuts off the fraction, so 0.5 becomes 16383
    // and reads back as slightly less than a half, which is why the axis checks allow a tolerance.
    void Stick(SDL_GameControllerAxis axis, float value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = static_cast<Uint8>(axis);
        e.caxis.value = static_cast<Sint16>(value * 32767);
        source.QueueEvent(e);
    }

    SdlInputSource source;
    World world;
    InputState state;
    double time = 0;
};

TEST_F(SdlInput, KeysMapByPositionAndUnknownOnesAreIgnored) {
    const std::pair<SDL_Scancode, engine::Key> cases[] = {
        {SDL_SCANCODE_W, Key::W},          {SDL_SCANCODE_0, Key::Digit0},      {SDL_SCANCODE_9, Key::Digit9},
        {SDL_SCANCODE_LSHIFT, Key::LeftShift}, {SDL_SCANCODE_KP_ENTER, Key::Enter}, {SDL_SCANCODE_F12, Key::F12},
        {SDL_SCANCODE_ESCAPE, Key::Escape}, {SDL_SCANCODE_LEFT, Key::Left},
    };
    // Press and release go into separate frames, because GetKeyDown and GetKeyUp each report a
    // change for the frame it happened in.
    for (auto [code, key] : cases) {
        Key(code, true);
        Frame();
        EXPECT_TRUE(state.GetKeyDown(key)) << KeyName(key);
        Key(code, false);
        Frame();
        EXPECT_TRUE(state.GetKeyUp(key)) << KeyName(key);
    }
    Key(SDL_SCANCODE_PRINTSCREEN, true);
    Frame();  // nothing to map it to, nothing breaks
}

TEST_F(SdlInput, MousePositionIsInPixelsFromTheBottomLeftAndCapturedMotionStillMoves) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 100;
    move.motion.y = 60;
    source.QueueEvent(move);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_RIGHT;
    click.button.x = 100;
    click.button.y = 60;
    source.QueueEvent(click);
    Frame();
    // 100 points across are 200 pixels at two pixels per point. 60 points down are 120 pixels from
    // the top, which is 600 from the bottom of a 720-pixel window.
    EXPECT_EQ(state.PointerPosition(), Vec2(200, 720 - 120));
    // The right button is number 1 here, whatever number SDL gives it.
    EXPECT_TRUE(state.GetMouseButtonDown(1));

    // Captured for looking: only the relative motion counts, and up is positive.
    Cursor::SetLocked(true);
    // The absolute position jumps to zero, so a delta still worked out from positions would be far
    // from (5, 3).
    move.motion.x = 0;
    move.motion.y = 0;
    move.motion.xrel = 5;
    move.motion.yrel = -3;
    source.QueueEvent(move);
    Frame();
    // SDL counts y downwards, so -3 becomes +3. Relative motion is not multiplied by the two
    // pixels per point: 5 stays 5.
    EXPECT_EQ(state.PointerDelta(), Vec2(5, 3));
    EXPECT_GT(state.GetAxis("Mouse X"), 0);
    EXPECT_GT(state.GetAxis("Mouse Y"), 0);
}

TEST_F(SdlInput, FingersGetTheLowestFreeIdsAndEachBecomesATouch) {
    Finger(9001, 0.25f, 0.5f, SDL_FINGERDOWN);
    Finger(42, 0.75f, 0.25f, SDL_FINGERDOWN);
    Frame();
    ASSERT_EQ(state.Touches().size(), 2u);
    EXPECT_EQ(state.Touches()[0].fingerId, 0);
    // 0.25 * 1280 = 320, and (1 - 0.5) * 720 = 360. The second finger gives 0.75 * 1280 = 960 and
    // (1 - 0.25) * 720 = 540, since y is turned over.
    EXPECT_EQ(state.Touches()[0].position, Vec2(320, 360));
    EXPECT_EQ(state.Touches()[1].fingerId, 1);
    EXPECT_EQ(state.Touches()[1].position, Vec2(960, 540));
    EXPECT_EQ(state.Touches()[1].phase, TouchPhase::Began);

    Finger(9001, 0.25f, 0.5f, SDL_FINGERUP);
    Finger(42, 0.8f, 0.25f, SDL_FINGERMOTION);
    // The first frame delivers the lift, and the second gives the ended touch time to leave before
    // a new finger goes down.
    Frame();
    Frame();
    Finger(7, 0.1f, 0.1f, SDL_FINGERDOWN);
    Frame();
    // Finger 42 is still down with id 1, so the newcomer must get 0, the lowest free id. Only a
    // touch that has just begun is looked at.
    bool reused = false;
    for (const Touch& t : state.Touches())
        if (t.phase == TouchPhase::Began) reused = t.fingerId == 0;
    EXPECT_TRUE(reused) << "the lifted finger's id is free again";
}

TEST_F(SdlInput, TextArrivesAsTyped) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The two bytes after the 4 are one UTF-8 character, so this also checks that a multi-byte
    // character arrives whole.
    std::strcpy(e.text.text, "4\xC3\xA9");
    source.QueueEvent(e);
    Frame();
    EXPECT_EQ(state.Text(), "4\xC3\xA9");
}

TEST_F(SdlInput, SticksDriveTheAxesOnlyOutsideTheDeadZone) {
    Stick(SDL_CONTROLLER_AXIS_LEFTX, 0.5f);
    Stick(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);  // pushed away from the player: forwards
    Stick(SDL_CONTROLLER_AXIS_RIGHTX, 1.0f);
    Frame();
    Frame();  // the look rate needs a frame time
    // The value outside the dead zone is passed on as it is, not stretched to start from zero at
    // the edge: half a push reads as a half.
    EXPECT_NEAR(state.GetAxis("Horizontal"), 0.5f, 1e-3f);
    EXPECT_NEAR(state.GetAxis("Vertical"), 1.0f, 1e-3f);
    // The stick acts as a turning speed: a full push moves the look axis by the rate times the
    // 0.02 seconds of the frame.
    EXPECT_NEAR(state.GetAxis("Mouse X"), source.stickLookRate * 0.02f, 1e-3f);

    Stick(SDL_CONTROLLER_AXIS_LEFTX, 0.1f);
    Stick(SDL_CONTROLLER_AXIS_LEFTY, 0.05f);
    Stick(SDL_CONTROLLER_AXIS_RIGHTX, 0);
    Frame();
    EXPECT_EQ(state.GetAxis("Horizontal"), 0) << "inside the dead zone the stick lets go";
    Key(SDL_SCANCODE_D, true);
    // Thirty frames are 0.6 seconds, enough for the smoothed key axis to climb to its full value.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_NEAR(state.GetAxis("Horizontal"), 1, 1e-3f) << "the keys have the axis back";

    SDL_Event a{};
    a.type = SDL_CONTROLLERBUTTONDOWN;
    a.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    source.QueueEvent(a);
    Frame();
    EXPECT_TRUE(state.GetButtonDown("Jump"));
}

TEST_F(SdlInput, PadButtonsReachTheNamedButtonsTheInputMapGivesThem) {
    // Button A appears twice because it drives both "Jump" and "Submit": one pad button may reach
    // several named buttons.
    const std::pair<SDL_GameControllerButton, const char*> cases[] = {
        {SDL_CONTROLLER_BUTTON_A, "Jump"},          {SDL_CONTROLLER_BUTTON_B, "Cancel"},
        {SDL_CONTROLLER_BUTTON_X, "Use"},           {SDL_CONTROLLER_BUTTON_Y, "Drop"},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, "Door"},    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "Lock"},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Drink"}, {SDL_CONTROLLER_BUTTON_BACK, "Hints"},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "Fire1"}, {SDL_CONTROLLER_BUTTON_A, "Submit"},
    };
    auto pad = [&](SDL_GameControllerButton button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.button = static_cast<Uint8>(button);
        source.QueueEvent(e);
    };
    for (auto [button, name] : cases) {
        SCOPED_TRACE(name);
        pad(button, true);
        Frame();
        EXPECT_TRUE(state.GetButtonDown(name));
        pad(button, false);
        Frame();
        EXPECT_TRUE(state.GetButtonUp(name));
    }
    pad(SDL_CONTROLLER_BUTTON_X, true);  // held when the window loses focus
    Frame();
    // No button-up event is queued, so the release seen in the next frame can only come from
    // ReleaseAll.
    source.ReleaseAll();
    Frame();
    EXPECT_TRUE(state.GetButtonUp("Use"));
}

TEST_F(SdlInput, ReleaseAllLetsGoOfWhatIsHeldAndDropsStalePresses) {
    Key(SDL_SCANCODE_W, true);
    Finger(3, 0.5f, 0.5f, SDL_FINGERDOWN);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    source.QueueEvent(click);
    // This frame makes the key, the finger and the mouse button count as held. What is queued
    // after it is still waiting when the focus goes.
    Frame();
    ASSERT_TRUE(state.GetKey(Key::W));

    Key(SDL_SCANCODE_S, true);  // arrived just before focus went
    source.ReleaseAll();
    // What was held is reported as released in this frame, so code waiting for an up event gets
    // one. The S press was never polled and is dropped, so it does not show as held.
    Frame();
    EXPECT_TRUE(state.GetKeyUp(Key::W));
    EXPECT_FALSE(state.GetKey(Key::S));
    EXPECT_TRUE(state.GetMouseButtonUp(0));
    ASSERT_EQ(state.Touches().size(), 1u);
    // Canceled, not an ordinary end: the player did not lift the finger, so it should not pass for
    // a completed tap.
    EXPECT_EQ(state.Touches()[0].phase, TouchPhase::Canceled);
}

}  // namespace
