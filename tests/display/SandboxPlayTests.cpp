// The sandbox room in a real window, played through SDL events as a person would make
// them: the on-screen buttons are drawn where the layout says, a mouse click and a finger
// tap on one fire its binding once each, a click on the room takes the mouse for looking,
// and held W walks the first-person player until a wall stops it.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Cursor.h"
#include "engine/input/InputSystem.h"
#include "engine/render/SdlInputSource.h"
#include "engine/platform/Application.h"
#include "engine/render/GlDrawable.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>

#include "DisplaySupport.h"

#include <cmath>
#include <functional>

namespace {

using display_support::Display;
using display_support::Picture;
using namespace engine;

// The target of an extra binding on the Menu button: counts the clicks that reach it.
class ClickCounter : public Component {
public:
    int clicks = 0;
    void Count() { ++clicks; }
    static void Reflect(TypeBuilder<ClickCounter>& t) { t.Operation("Count", &ClickCounter::Count); }
};

class SandboxPlay : public Display {
protected:
    SandboxPlay() {
        width = 640;
        height = 360;
    }
    void SetUp() override {
        Display::SetUp();
        if (HasFatalFailure()) return;
        Registry::Get().Register<ClickCounter>("ClickCounter");
        auto* input = world.AddSystem(std::make_unique<InputSystem>());
        auto source = std::make_unique<SdlInputSource>();
        sdl = source.get();
        input->SetSource(std::move(source));
        ui = world.AddSystem(std::make_unique<UiSystem>(world));
        ASSERT_TRUE(world.LoadSceneNow("Sandbox"));
        player = world.Find("Player");
        ASSERT_NE(player, nullptr);
        // Drop whatever the window system queued before the test (pointer entering etc.).
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        window.SetMouseCaptured(false);
        Display::TearDown();
    }

    // One frame as the main loop runs it; drawing is optional for long walks.
    void Frame(bool draw = true) {
        window.PumpEvents(sdl);
        world.Tick(1 / 60.f);
        if (draw) {
            renderer.RenderFrame(world, window);
            window.Swap();
        }
    }
    Picture Shot() {
        const std::string path = dir.File("shot.png");
        std::remove(path.c_str());
        ScreenCapture::CaptureScreenshot(path, 1);
        Frame();
        return Picture::Load(path);
    }
    UiRect RectOf(const std::string& name) {
        for (const UiElement& e : UiLayout::Build(world, ui->ScreenSize()))
            if (e.object->Name() == name) return e.rect;
        ADD_FAILURE() << name << " is not laid out";
        return {};
    }
    // UI pixels (origin bottom left) to SDL window coordinates (origin top left).
    SDL_Point WindowPoint(Vec2 p) {
        const float sx = static_cast<float>(window.WindowWidth()) / static_cast<float>(window.DrawableWidth());
        const float sy = static_cast<float>(window.WindowHeight()) / static_cast<float>(window.DrawableHeight());
        return {static_cast<int>(p.x * sx), static_cast<int>((static_cast<float>(window.DrawableHeight()) - p.y) * sy)};
    }
    void PushMouseButton(Vec2 at, bool down, Uint32 which = 0) {
        const SDL_Point w = WindowPoint(at);
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = w.x;
        e.button.y = w.y;
        SDL_PushEvent(&e);
    }
    // A finger as SDL reports it, with the mouse events SDL makes up for it.
    void PushFinger(Vec2 at, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 7;
        e.tfinger.x = at.x / static_cast<float>(window.DrawableWidth());
        e.tfinger.y = 1.f - at.y / static_cast<float>(window.DrawableHeight());
        e.tfinger.pressure = 1;
        SDL_PushEvent(&e);
        PushMouseButton(at, down, SDL_TOUCH_MOUSEID);
    }
    void PushKey(SDL_Scancode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = key;
        e.key.keysym.sym = SDL_GetKeyFromScancode(key);
        SDL_PushEvent(&e);
    }
    // A picture with the Menu button and one without: the button's colour fills the
    // rectangle the layout gives it, at the size the window really has, and nothing else.
    void ExpectMenuButtonDrawnInItsRectangle() {
        for (int i = 0; i < 3; ++i) Frame();
        const Picture with = Shot();
        GameObject* menu = world.Find("MenuButton");
        const UiRect rect = RectOf("MenuButton");
        menu->SetActive(false);
        const Picture without = Shot();
        menu->SetActive(true);
        ASSERT_FALSE(with.rgb.empty());
        ASSERT_FALSE(without.rgb.empty());
        int trueWidth = 0, trueHeight = 0;
        ASSERT_TRUE(CurrentGlDrawableSize(trueWidth, trueHeight));
        EXPECT_EQ(with.width, trueWidth) << "the picture is the drawable, no larger";
        EXPECT_EQ(with.height, trueHeight);
        EXPECT_EQ(ui->ScreenSize(), Vec2(static_cast<float>(trueWidth), static_cast<float>(trueHeight)))
            << "the UI is laid out on the drawable";
        ASSERT_GT(rect.Size().x, 20);
        ASSERT_LT(rect.max.y, static_cast<float>(with.height)) << "on screen";

        // The button's left part (the label is centred): its colour laid over the room at its
        // alpha. Picture rows run from the top.
        const Color c = menu->GetComponent<Image>()->color;
        const float rgb[3] = {c.r, c.g, c.b};
        double error = 0;
        int count = 0;
        const int x0 = static_cast<int>(std::ceil(rect.min.x)) + 2, x1 = static_cast<int>(rect.min.x + rect.Size().x * 0.15f);
        const int y0 = static_cast<int>(std::ceil(rect.min.y)) + 2, y1 = static_cast<int>(rect.max.y) - 2;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x, ++count) {
                const unsigned char* a = with.At(x, with.height - 1 - y);
                const unsigned char* b = without.At(x, with.height - 1 - y);
                for (int k = 0; k < 3; ++k) error += std::abs(a[k] - (c.a * rgb[k] * 255 + (1 - c.a) * b[k]));
            }
        ASSERT_GT(count, 20);
        EXPECT_LT(error / (count * 3), 3.0) << "the button's colour fills its rectangle";

        // Just outside the rectangle the two pictures agree: the button is drawn nowhere else.
        double outside = 0;
        int outsideCount = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x : {static_cast<int>(rect.max.x) + 3, static_cast<int>(rect.max.x) + 6}) {
                const unsigned char* a = with.At(x, with.height - 1 - y);
                const unsigned char* b = without.At(x, with.height - 1 - y);
                for (int k = 0; k < 3; ++k) outside += std::abs(a[k] - b[k]);
                ++outsideCount;
            }
        EXPECT_LT(outside / (outsideCount * 3), 2.0);
    }
    ClickCounter* CountMenuClicks() {
        GameObject* menu = world.Find("MenuButton");
        auto* counter = menu->AddComponent<ClickCounter>();
        Ref<GameObject> target = menu;
        menu->GetComponent<Button>()->onClick.bindings.push_back({target, "ClickCounter", "Count", std::nullopt});
        return counter;
    }

    World world;
    SdlInputSource* sdl = nullptr;
    UiSystem* ui = nullptr;
    GameObject* player = nullptr;
};

TEST_F(SandboxPlay, ScreenshotShowsTheMenuButtonInItsLaidOutRectangle) { ExpectMenuButtonDrawnInItsRectangle(); }

// Alt+Enter and resizes, both ways: the picture, the UI and the pointer follow the drawable
// as it really is. Under Xvfb no window manager carries full screen out, so SDL's idea of the
// size (the whole screen) is wrong and the window stays as it was; with a window manager the
// window changes and the same checks hold at the new size.
TEST_F(SandboxPlay, DrawingUiAndPointerFollowTheDrawableThroughAltEnterAndResizes) {
    SDL_Window* sdlWindow = SDL_GL_GetCurrentWindow();
    ASSERT_NE(sdlWindow, nullptr);
    const auto altEnter = [&] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = SDL_SCANCODE_RETURN;
        e.key.keysym.sym = SDLK_RETURN;
        e.key.keysym.mod = KMOD_LALT;
        SDL_PushEvent(&e);
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        bool fullscreen;
    };
    const std::vector<Step> steps = {
        {"into full screen", altEnter, true},
        {"out of full screen", altEnter, false},
        {"larger", [&] { SDL_SetWindowSize(sdlWindow, 800, 450); }, false},
        {"smaller", [&] { SDL_SetWindowSize(sdlWindow, 480, 270); }, false},
        {"full screen from the smaller size", altEnter, true},
        {"and back", altEnter, false},
    };
    ClickCounter* counter = CountMenuClicks();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        for (int i = 0; i < 3; ++i) Frame();
        EXPECT_EQ(window.Fullscreen(), step.fullscreen);
        ExpectMenuButtonDrawnInItsRectangle();
        // A click where the button is drawn presses it.
        const int before = counter->clicks;
        const Vec2 at = RectOf("MenuButton").Center();
        PushMouseButton(at, true);
        Frame();
        PushMouseButton(at, false);
        Frame();
        EXPECT_EQ(counter->clicks, before + 1);
        // The menu it opened is modal: put it away for the next step.
        world.Find("MenuPanel")->SetActive(false);
        Frame();
    }
}

TEST_F(SandboxPlay, MouseClickOnTheMenuButtonFiresItOnceAndKeepsTheMouseFree) {
    ClickCounter* counter = CountMenuClicks();
    for (int i = 0; i < 2; ++i) Frame();
    const Vec2 at = RectOf("MenuButton").Center();
    PushMouseButton(at, true);
    Frame();
    PushMouseButton(at, false);
    Frame();
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_TRUE(world.FindById(50)->ActiveSelf()) << "the Menu panel opened";
    EXPECT_FALSE(Cursor::Locked()) << "a click on the UI is not a click to look";
    EXPECT_TRUE(Cursor::LookWanted()) << "the first-person player looks with the mouse";
}

TEST_F(SandboxPlay, ClickOnTheRoomTakesTheMouseForLookingAndEscapeGivesItBack) {
    for (int i = 0; i < 2; ++i) Frame();
    // Left of the middle, above the pad: open room, no UI.
    const Vec2 room(window.DrawableWidth() * 0.25f, window.DrawableHeight() * 0.55f);
    ASSERT_FALSE(ui->IsPointerOverUi(room));
    PushMouseButton(room, true);
    Frame();
    PushMouseButton(room, false);
    Frame();
    ASSERT_TRUE(Cursor::Locked());
    const float yaw = player->GetTransform().EulerAngles().y;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 50;
    SDL_PushEvent(&motion);
    Frame();
    // 50 pixels: 5 units of Mouse X, times 10, at 0.2 degrees.
    EXPECT_NEAR(std::fmod(player->GetTransform().EulerAngles().y - yaw + 360, 360.f), 10, 0.5f);
    PushKey(SDL_SCANCODE_ESCAPE, true);
    Frame();
    PushKey(SDL_SCANCODE_ESCAPE, false);
    Frame();
    EXPECT_FALSE(Cursor::Locked());
    EXPECT_TRUE(world.FindById(50)->ActiveSelf()) << "the same Escape opens the menu";
}

TEST_F(SandboxPlay, FingerTapOnTheMenuButtonFiresItExactlyOnce) {
    ClickCounter* counter = CountMenuClicks();
    for (int i = 0; i < 2; ++i) Frame();
    const Vec2 at = RectOf("MenuButton").Center();
    PushFinger(at, true);
    PushFinger(at, false);
    Frame();
    Frame();
    EXPECT_EQ(counter->clicks, 1) << "SDL's made-up mouse click does not count again";
    EXPECT_TRUE(world.FindById(50)->ActiveSelf());
    EXPECT_FALSE(Cursor::Locked());

    // And a held finger clicks when it lifts, once (with the menu shut again: open, it
    // covers the button).
    world.FindById(50)->SetActive(false);
    PushFinger(at, true);
    Frame();
    EXPECT_EQ(counter->clicks, 1);
    PushFinger(at, false);
    Frame();
    EXPECT_EQ(counter->clicks, 2);
}

TEST_F(SandboxPlay, HeldWWalksThePlayerOnTheFloorUntilTheBackWallStopsIt) {
    // Facing the length of the room with nothing in the way.
    player->GetTransform().SetPosition({-1.2f, 0.98f, 3.2f});
    player->GetTransform().SetRotation(Math::Euler(0, 180, 0));
    Frame();
    const Vec3 start = player->GetTransform().Position();
    PushKey(SDL_SCANCODE_W, true);
    for (int i = 0; i < 30; ++i) Frame(i % 10 == 0);
    const Vec3 early = player->GetTransform().Position();
    EXPECT_LT(early.z, start.z - 0.5f) << "walking forward, along -Z";
    EXPECT_NEAR(early.x, start.x, 0.01f);
    for (int i = 0; i < 240; ++i) {
        Frame(i % 10 == 0);
        ASSERT_NEAR(player->GetTransform().Position().y, start.y, 0.03f) << "on the floor, frame " << i;
    }
    const float stop = player->GetTransform().Position().z;
    EXPECT_NEAR(stop, -4.0f + 0.4f, 0.12f) << "the wall's face, a capsule radius away";
    for (int i = 0; i < 20; ++i) Frame(false);
    EXPECT_NEAR(player->GetTransform().Position().z, stop, 1e-3f) << "held there";
    PushKey(SDL_SCANCODE_W, false);
    Frame();
}

}  // namespace
