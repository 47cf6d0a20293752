// The text-entry panel that stands in for the phone's keyboard: opening, typing, erasing,
// confirming and cancelling, from the keyboard and from the panel's buttons.
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Log.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TouchScreenKeyboard.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"

#include <gtest/gtest.h>

#include "support/FrameInput.h"
#include "support/UiFixtures.h"

#include <functional>

using namespace engine;

namespace {

using testing_support::FrameInput;

// Drives the text-entry panel with scripted input through a real world, input system and UI
// system. Each helper ends in Frame, which hands one change of input state to the source and ticks
// the world once. The keyboard itself is opened through a static call and not through the rig, so
// a test must have a Rig ticking for typed text or taps to arrive. The handle returned by Open
// stays readable after closing, which is how the tests tell done from cancelled.
struct Rig {
    Rig() {
        RegisterUiTypes();
        // The input system owns the source; the pointer kept here is borrowed and stays good only
        // as long as the world holds that system.
        world.AddSystem(std::make_unique<InputSystem>(std::unique_ptr<InputSource>(source = new FrameInput)));
        ui = world.AddSystem(std::make_unique<UiSystem>(world));
    }
    void Frame(std::function<void(InputState&)> f = nullptr) {
        source->next = std::move(f);
        world.Tick(1.0f / 60);
    }
    // Press and release take a frame each, so a second call with the same key is a new press; the
    // two Backspaces in a row depend on it.
    void Key(engine::Key key) {
        Frame([=](InputState& s) { s.SetKey(key, true); });
        Frame([=](InputState& s) { s.SetKey(key, false); });
    }
    void Type(std::string text) {
        Frame([=](InputState& s) { s.AddText(text); });
    }
    // The finger goes down and up at the same point in separate frames, which the panel and canvas
    // buttons take as one click.
    void Tap(Vec2 at) {
        Frame([=](InputState& s) { s.SetTouch(1, at, TouchPhase::Began); });
        Frame([=](InputState& s) { s.SetTouch(1, at, TouchPhase::Ended); });
    }
    World world;
    FrameInput* source;
    UiSystem* ui;
};

class TouchScreenKeyboardTest : public testing_support::NoKeyboardTest {};

TEST_F(TouchScreenKeyboardTest, TypingBackspaceAndEnter) {
    Rig rig;
    auto keyboard = TouchScreenKeyboard::Open("");
    EXPECT_TRUE(TouchScreenKeyboard::IsVisible());
    EXPECT_TRUE(keyboard->Active());
    EXPECT_EQ(keyboard->Text(), "");

    rig.Type("hag");
    rig.Type("w\te\nn");  // control characters are dropped
    EXPECT_EQ(keyboard->Text(), "hagwen");
    rig.Key(Key::Backspace);
    rig.Key(Key::Backspace);
    EXPECT_EQ(keyboard->Text(), "hagw");
    rig.Type("é");  // two bytes, one character
    rig.Key(Key::Backspace);
    EXPECT_EQ(keyboard->Text(), "hagw");
    EXPECT_FALSE(keyboard->Done());

    rig.Key(Key::Enter);
    EXPECT_TRUE(keyboard->Done());
    EXPECT_FALSE(keyboard->Active());
    EXPECT_FALSE(TouchScreenKeyboard::IsVisible());
    rig.Type("more");  // a closed keyboard takes nothing
    rig.Key(Key::Backspace);
    EXPECT_EQ(keyboard->Text(), "hagw");
}

TEST_F(TouchScreenKeyboardTest, OpeningEmptiesTheFieldAndClosesTheOldOne) {
    Rig rig;
    auto first = TouchScreenKeyboard::Open("");
    rig.Type("secret");
    auto second = TouchScreenKeyboard::Open("");
    EXPECT_TRUE(first->WasCanceled());
    EXPECT_FALSE(first->Done());
    EXPECT_EQ(second->Text(), "");
    rig.Type("x");
    // Cancelling keeps the text typed so far, and later typing goes only to the newest keyboard.
    EXPECT_EQ(first->Text(), "secret");
    EXPECT_EQ(second->Text(), "x");

    rig.Key(Key::Escape);
    EXPECT_TRUE(second->WasCanceled());
    EXPECT_FALSE(second->Done());

    auto third = TouchScreenKeyboard::Open("");
    third->SetActive(false);
    EXPECT_TRUE(third->WasCanceled());
    third->Finish();  // too late: it stays cancelled
    EXPECT_TRUE(third->WasCanceled());
}

TEST_F(TouchScreenKeyboardTest, PanelButtonsAndBlockingThePointer) {
    Rig rig;
    // A button under the panel's OK button must not get the press.
    GameObject* canvas = rig.world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* under = rig.world.CreateObject("Under", &canvas->GetTransform());
    auto* rt = under->AddComponent<RectTransform>();
    // Anchors at opposite corners with no extra size stretch the button over the whole canvas, so
    // it lies beneath each point tapped below.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    under->AddComponent<Image>();
    auto* button = under->AddComponent<Button>();
    int clicks = 0;
    class Counter : public Component {
    public:
        int* count = nullptr;
        void Hit() { ++*count; }
        static void Reflect(TypeBuilder<Counter>& t) { t.Operation("Hit", &Counter::Hit); }
    };
    // The binding below finds the component and its operation by these registered names.
    Registry::Get().Register<Counter>("KeyboardCounter");
    under->AddComponent<Counter>()->count = &clicks;
    button->onClick.bindings = {{Ref<GameObject>(under), "KeyboardCounter", "Hit", std::nullopt}};

    // Computed from the UI system's own screen size, so the taps land on the buttons as the panel
    // places them.
    const KeyboardPanelLayout panel = KeyboardPanelLayout::For(rig.ui->ScreenSize());
    EXPECT_EQ(panel.panel.min, Vec2(0, 0));
    EXPECT_FLOAT_EQ(panel.panel.max.x, 1920);
    EXPECT_LT(panel.field.max.x, panel.ok.min.x);
    EXPECT_LT(panel.ok.max.x, panel.close.min.x);

    auto keyboard = TouchScreenKeyboard::Open("");
    rig.Type("door");
    EXPECT_TRUE(rig.ui->IsPointerOverUi(panel.field.Center()));
    rig.Tap(panel.field.Center());  // the field itself does nothing
    EXPECT_TRUE(keyboard->Active());
    rig.Tap(panel.ok.Center());
    EXPECT_TRUE(keyboard->Done());
    EXPECT_EQ(keyboard->Text(), "door");
    EXPECT_EQ(clicks, 0);

    auto again = TouchScreenKeyboard::Open("");
    rig.Tap(panel.close.Center());
    EXPECT_TRUE(again->WasCanceled());
    // The tap closes the panel, yet neither its press nor its release may fall through to the
    // button beneath.
    EXPECT_EQ(clicks, 0);

    // With the panel gone the same place reaches the canvas.
    rig.Tap(panel.ok.Center());
    // Also proves the button was wired all along, so the zeros above mean blocked presses.
    EXPECT_EQ(clicks, 1);
}

}  // namespace
