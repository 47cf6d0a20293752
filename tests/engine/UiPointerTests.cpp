// The mouse and touches acting on the UI through the input system, as a headless run
// drives them: clicks by position, pointer-down/up, several fingers, slider drags,
// dropdowns, and whether a pointer is over the UI.
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/ScriptInputSource.h"
#include "engine/platform/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/ButtonShortcut.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TouchScreenKeyboard.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"

#include <gtest/gtest.h>

#include "support/FrameInput.h"
#include "support/TempDir.h"
#include "support/UiFixtures.h"

#include <functional>

using namespace engine;

namespace {

// Notes every call the UI makes on it.
class PointerProbe : public Component, public PointerHandler {
public:
    // One list for every call, so a test checks the order of events as well as which ones came.
    std::vector<std::string> calls;
    void Ping(int i) { calls.push_back("Ping " + std::to_string(i)); }
    // Written in whole hundredths, so 2.5 reads "Level 250" and the comparison does not depend on
    // how floats print.
    void Level(float f) { calls.push_back("Level " + std::to_string(static_cast<int>(std::lround(f * 100)))); }
    void OnPointerDown(const PointerEventData& e) override { calls.push_back(Describe("down", e)); }
    void OnPointerUp(const PointerEventData& e) override { calls.push_back(Describe("up", e)); }
    // Gives for example "down -1 at 300,200": the kind, the pointer's id and the position cut to
    // whole pixels. The mouse's left button arrives as -1, a touch under its finger's id.
    static std::string Describe(const char* what, const PointerEventData& e) {
        return std::string(what) + " " + std::to_string(e.pointerId) + " at " + std::to_string(int(e.position.x)) +
               "," + std::to_string(int(e.position.y));
    }
    // Bindings find operations by these strings, so they must match the names given to Bind.
    static void Reflect(TypeBuilder<PointerProbe>& t) {
        t.Operation("Ping", &PointerProbe::Ping).Operation("Level", &PointerProbe::Level);
    }
};

using testing_support::FrameInput;

// A 1920 x 1080 screen: a full-screen look field (touch field) under two buttons, a slider
// and a dropdown.
//   Play    (200..600, 100..300)     Quit (700..1100, 100..300)
//   Volume  (200..1200, 500..540), built from Fill and Handle children
//   Mode    (1400..1800, 900..980)
struct Screen {
    // The types are registered before anything is added to the world. Elements under the canvas
    // draw in the order they are created, so LookField, made first, lies beneath all the rest and
    // gets what they let through.
    Screen() {
        RegisterUiTypes();
        Registry::Get().Register<PointerProbe>("PointerProbe");
        // The input system owns the source; the raw pointer is kept so that Frame can hand it the
        // next input.
        input = world.AddSystem(std::make_unique<InputSystem>(std::unique_ptr<InputSource>(source = new FrameInput)));
        ui = world.AddSystem(std::make_unique<UiSystem>(world));
        GameObject* controller = world.CreateObject("Controller");
        probe = controller->AddComponent<PointerProbe>();

        canvas = world.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        field = Element("LookField", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        fieldProbe = field->AddComponent<PointerProbe>();
        // Fully transparent, yet still a raycast target: what catches a pointer is the target flag
        // and not the visible colour.
        field->GetComponent<Image>()->color = Color::Clear();
        play = Element("Play", canvas, {0, 0}, {0, 0}, {200, 100}, {400, 200});
        play->AddComponent<Button>()->onClick.bindings = {Bind("Ping", 1)};
        // The label covers all of Play and takes the press first. A click on Play therefore works
        // only if the press is passed up from the label to the button above it in the tree.
        Element("PlayLabel", play, {0, 0}, {1, 1}, {0, 0}, {0, 0})->GetComponent<Image>()->raycastTarget = true;
        quit = Element("Quit", canvas, {0, 0}, {0, 0}, {700, 100}, {400, 200});
        quit->AddComponent<Button>()->onClick.bindings = {Bind("Ping", 2)};
        // Down, up and click on Quit give 20, 21 and 2, so the log shows which of them came and in
        // what order.
        auto* trigger = quit->AddComponent<EventTrigger>();
        trigger->pointerDown.bindings = {Bind("Ping", 20)};
        trigger->pointerUp.bindings = {Bind("Ping", 21)};

        volume = Element("Volume", canvas, {0, 0}, {0, 0}, {200, 500}, {1000, 40});
        slider = volume->AddComponent<Slider>();
        slider->minValue = 0;
        // The track is 1000 pixels wide from x 200, so 100 pixels make one unit.
        slider->maxValue = 10;
        slider->onValueChanged.bindings = {Bind("Level")};
        GameObject* fillArea = Element("FillArea", volume, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        // The two area images span the whole track. With them out of the way a press lands on
        // Fill, Handle or the slider's own image.
        fillArea->GetComponent<Image>()->raycastTarget = false;
        // Starts with no width. The slider moves the right anchor to the value's fraction of the
        // range, and the fill grows with it.
        GameObject* fill = Element("Fill", fillArea, {0, 0}, {0, 1}, {0, 0}, {0, 0});
        slider->fillRect = fill->GetComponent<RectTransform>();
        GameObject* handleArea = Element("HandleArea", volume, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        handleArea->GetComponent<Image>()->raycastTarget = false;
        GameObject* handle = Element("Handle", handleArea, {0, 0}, {0, 1}, {0, 0}, {40, 0});
        // Centres the 40 pixel handle on its anchors, which the slider moves together to the
        // value's fraction.
        handle->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
        slider->handleRect = handle->GetComponent<RectTransform>();

        mode = Element("Mode", canvas, {0, 0}, {0, 0}, {1400, 900}, {400, 80});
        dropdown = mode->AddComponent<Dropdown>();
        dropdown->options = {"Practice", "Easy", "Normal", "Hard"};
        // Bound without an argument, so Ping gets the index of the chosen option.
        dropdown->onValueChanged.bindings = {Bind("Ping")};
    }

    // Every element gets an Image and so catches the pointer unless a test turns that off.
    GameObject* Element(const char* name, GameObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 position,
                        Vec2 size) {
        GameObject* o = testing_support::RectObject(world, name, parent, anchorMin, anchorMax, position, size);
        o->AddComponent<Image>();
        return o;
    }
    // The call goes to the probe on Controller. With an argument that number is passed; without
    // one the control passes its own new value, as the slider and the dropdown do.
    UiBinding Bind(const std::string& op, std::optional<int> arg = std::nullopt) {
        return {Ref<GameObject>(&probe->GetGameObject()), "PointerProbe", op, arg};
    }
    // One frame with this input.
    void Frame(std::function<void(InputState&)> f = nullptr) {
        // Has to be set before the tick that reads it. An empty function is a frame in which
        // nothing changes: a key or button that is down stays down.
        source->next = std::move(f);
        world.Tick(1.0f / 60);
    }
    void MouseDown(Vec2 at) {
        // The pointer moves before the button changes within the frame, so the press counts at the
        // new place.
        Frame([=](InputState& s) {
            s.SetPointer(at);
            s.SetMouseButton(0, true);
        });
    }
    void MouseUp(Vec2 at) {
        Frame([=](InputState& s) {
            s.SetPointer(at);
            s.SetMouseButton(0, false);
        });
    }
    void MouseMove(Vec2 at) {
        Frame([=](InputState& s) { s.SetPointer(at); });
    }

    World world;
    FrameInput* source;
    InputSystem* input;
    UiSystem* ui;
    PointerProbe* probe;
    PointerProbe* fieldProbe;
    GameObject *canvas, *field, *play, *quit, *volume, *mode;
    Slider* slider;
    Dropdown* dropdown;
};

class UiPointerTest : public testing_support::NoKeyboardTest {};

// The up event belongs to the element that was pressed, wherever the pointer is by then; the click
// comes after it and only if the release is over that same button. So Quit hears nothing when a
// press from Play is released on it.
TEST_F(UiPointerTest, MouseClickByPositionNeedsPressAndReleaseOverTheSameButton) {
    struct Case {
        const char* what;
        Vec2 press, release;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"press and release on Play (on its label)", {300, 200}, {310, 210}, {"Ping 1"}},
        {"on Quit: down, up, then the click", {800, 200}, {800, 200}, {"Ping 20", "Ping 21", "Ping 2"}},
        {"press on Play, release on Quit", {300, 200}, {800, 200}, {}},
        {"press on Quit, release off it: the up still goes to Quit", {800, 200}, {300, 200}, {"Ping 20", "Ping 21"}},
        {"press on the look field, release on Play", {1500, 200}, {300, 200}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        s.Frame();
        s.MouseDown(c.press);
        s.MouseUp(c.release);
        // The look field reports to its own probe, so a press there leaves this list empty.
        EXPECT_EQ(s.probe->calls, c.calls);
    }
}

// By the end of the frame the button is up again, exactly as it was before. The click can come
// only from the changes recorded during the frame, not from comparing one frame's state with the
// last.
TEST_F(UiPointerTest, PressAndReleaseWithinOneFrameStillClicks) {
    Screen s;
    s.Frame([](InputState& in) {
        in.SetPointer({300, 200});
        in.SetMouseButton(0, true);
        in.SetMouseButton(0, false);
    });
    EXPECT_EQ(s.probe->calls, (std::vector<std::string>{"Ping 1"}));
}

// Not interactable and not blocking are different things. The first two cases swallow the press,
// so neither probe hears of it; in the last two Play is no obstacle and the field beneath gets
// both down and up.
TEST_F(UiPointerTest, SwitchedOffButtonsCatchThePressButDoNotClick) {
    struct Case {
        const char* what;
        void (*setup)(Screen&);
        std::vector<std::string> playCalls;
        std::vector<std::string> fieldCalls;
    };
    const std::vector<Case> cases = {
        {"not interactable", [](Screen& s) { s.play->GetComponent<Button>()->interactable = false; }, {}, {}},
        {"group not interactable", [](Screen& s) { s.play->AddComponent<CanvasGroup>()->interactable = false; }, {}, {}},
        {"group lets the pointer through to the field",
         [](Screen& s) { s.play->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, {},
         {"down -1 at 300,200", "up -1 at 300,200"}},
        {"hidden", [](Screen& s) { s.play->SetActive(false); }, {}, {"down -1 at 300,200", "up -1 at 300,200"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        c.setup(s);
        s.MouseDown({300, 200});
        s.MouseUp({300, 200});
        EXPECT_EQ(s.probe->calls, c.playCalls);
        // An empty list here means Play still caught the press.
        EXPECT_EQ(s.fieldProbe->calls, c.fieldCalls);
    }
}

TEST_F(UiPointerTest, EveryFingerIsItsOwnPointer) {
    Screen s;
    // Finger 3 holds the look field while finger 5 taps Play; then finger 3 lifts far away.
    s.Frame([](InputState& in) { in.SetTouch(3, {1500, 800}, TouchPhase::Began); });
    // A finger is asked about by its own id while it is down.
    EXPECT_TRUE(s.ui->IsPointerOverUi(3));
    s.Frame([](InputState& in) {
        in.SetTouch(3, {1520, 790}, TouchPhase::Moved);
        in.SetTouch(5, {300, 200}, TouchPhase::Began);
    });
    // The finger slid five pixels but is still over Play, so the tap counts as a click.
    s.Frame([](InputState& in) { in.SetTouch(5, {305, 205}, TouchPhase::Ended); });
    s.Frame([](InputState& in) { in.SetTouch(3, {10, 10}, TouchPhase::Ended); });
    // A tap that begins and ends within one frame counts too; a cancelled touch never clicks.
    s.Frame([](InputState& in) {
        in.SetTouch(7, {300, 200}, TouchPhase::Began);
        in.SetTouch(7, {300, 200}, TouchPhase::Ended);
    });
    s.Frame([](InputState& in) { in.SetTouch(8, {300, 200}, TouchPhase::Began); });
    s.Frame([](InputState& in) { in.SetTouch(8, {300, 200}, TouchPhase::Canceled); });

    // One click from finger 5 and one from finger 7. Finger 8 was on Play as well, but its touch
    // was cancelled.
    EXPECT_EQ(s.probe->calls, (std::vector<std::string>{"Ping 1", "Ping 1"}));
    // The up goes to the field because finger 3 went down there, and it carries the place of the
    // lift. The move in between leaves no entry, since the probe notes only down and up.
    EXPECT_EQ(s.fieldProbe->calls, (std::vector<std::string>{"down 3 at 1500,800", "up 3 at 10,10"}));
    EXPECT_FALSE(s.ui->IsPointerOverUi(3));  // lifted
}

TEST_F(UiPointerTest, InputScriptClicksByPosition) {
    Screen s;
    auto script = std::make_unique<ScriptInputSource>();
    // Both lines at 0.05 take effect in order, so the pointer is on Play before the button goes
    // down. The touch at (800, 200) is on Quit.
    ASSERT_TRUE(script->Parse("0.05 mouse move 300 200\n"
                              "0.05 mouse down 0\n"
                              "0.10 mouse up 0\n"
                              "0.20 touch begin 1 800 200\n"
                              "0.25 touch end 1 800 200\n",
                              "clicks.txt"));
    s.input->SetSource(std::move(script));
    // Ticks the world directly, since Frame feeds the source that has just been replaced. Thirty
    // frames make half a second, well past the last line at 0.25.
    for (int i = 0; i < 30; ++i) s.world.Tick(1.0f / 60);
    EXPECT_EQ(s.probe->calls, (std::vector<std::string>{"Ping 1", "Ping 20", "Ping 21", "Ping 2"}));
}

// The value comes from x alone: (450 - 200) / 1000 of the range 0 to 10 is 2.5. Once pressed, the
// slider keeps the pointer until release, even far above the track.
TEST_F(UiPointerTest, SliderJumpsToThePressAndFollowsTheDrag) {
    Screen s;
    s.MouseDown({450, 520});  // a quarter of the way along
    EXPECT_FLOAT_EQ(s.slider->Value(), 2.5f);
    s.MouseMove({950, 900});  // off the slider: still dragging, by x only
    EXPECT_FLOAT_EQ(s.slider->Value(), 7.5f);
    s.MouseMove({5000, 900});  // clamped
    EXPECT_FLOAT_EQ(s.slider->Value(), 10);
    s.MouseUp({5000, 900});
    s.MouseMove({200, 900});  // released: no more drag
    EXPECT_FLOAT_EQ(s.slider->Value(), 10);
    // One call for each new value. The release at 10 and the move after it change nothing and add
    // no call.
    EXPECT_EQ(s.probe->calls, (std::vector<std::string>{"Level 250", "Level 750", "Level 1000"}));

    // The fill and the handle follow the value.
    EXPECT_FLOAT_EQ(s.slider->fillRect.Get()->anchorMax.x, 1);
    // A value of 10 out of 10 puts the handle's anchors at the far end.
    EXPECT_FLOAT_EQ(s.slider->handleRect.Get()->anchorMin.x, 1);

    s.slider->wholeNumbers = true;
    // The press is refused altogether, so the value stays at 10 and does not jump to the quarter
    // mark.
    s.slider->interactable = false;
    s.MouseDown({450, 520});
    EXPECT_FLOAT_EQ(s.slider->Value(), 10);
    s.MouseUp({450, 520});
    s.slider->interactable = true;
    s.MouseDown({430, 520});  // 2.3 rounds to 2
    s.MouseUp({430, 520});
    EXPECT_FLOAT_EQ(s.slider->Value(), 2);
    // The fill shows the rounded value, 2 of 10, and not the 0.23 where the pointer was.
    EXPECT_FLOAT_EQ(s.slider->fillRect.Get()->anchorMax.x, 0.2f);
}

TEST_F(UiPointerTest, DropdownOpensOnClickAndChoosesAnOption) {
    Screen s;
    s.dropdown->SetValue(1);
    // Drops whatever setting the value by hand has logged, so the list below holds only choices
    // made with the pointer.
    s.probe->calls.clear();
    const Vec2 box{1600, 940};
    s.MouseDown(box);
    EXPECT_EQ(s.ui->OpenDropdown(), nullptr);  // opens on release, as a click
    s.MouseUp(box);
    // Asserted, because the presses that follow mean something only with the list open.
    ASSERT_EQ(s.ui->OpenDropdown(), s.dropdown);
    // Rows of 80 pixels below the box: Practice 820..900, Easy 740..820, Normal 660..740, Hard 580..660.
    EXPECT_TRUE(s.ui->IsPointerOverUi(Vec2{5, 5}));  // the open list catches every press
    // Row i spans 80 pixels down from 900 - 80 * i, so y 600 falls in row 3, Hard.
    s.MouseDown({1600, 600});
    s.MouseUp({1600, 600});
    EXPECT_EQ(s.ui->OpenDropdown(), nullptr);
    EXPECT_EQ(s.dropdown->Value(), 3);

    // A press off the list only closes it; the button beneath is not clicked.
    s.MouseDown(box);
    s.MouseUp(box);
    ASSERT_EQ(s.ui->OpenDropdown(), s.dropdown);
    // Play lies under this point and would log "Ping 1" if the press got past the open list.
    s.MouseDown({300, 200});
    s.MouseUp({300, 200});
    EXPECT_EQ(s.ui->OpenDropdown(), nullptr);
    // The one choice made so far. Closing the list without choosing reports nothing.
    EXPECT_EQ(s.probe->calls, (std::vector<std::string>{"Ping 3"}));

    // A second click on the box closes it again.
    s.MouseDown(box);
    s.MouseUp(box);
    // The box is not part of the list, so this press closes it. The release over the same box must
    // not then count as a click that opens it again.
    s.MouseDown(box);
    s.MouseUp(box);
    EXPECT_EQ(s.ui->OpenDropdown(), nullptr);
}

// Three rows of the box's height, 80, need 240 pixels. Under the low box there are only 50, so the
// list stands on its top edge, 130 to 370; the high box has room, and its list hangs from 900 down
// to 660.
TEST_F(UiPointerTest, DropdownListOpensAboveWhenThereIsNoRoomBelow) {
    const UiRect low{{100, 50}, {500, 130}};
    DropdownListLayout l = DropdownListLayout::For(low, 3, {1920, 1080});
    EXPECT_EQ(l.list, (UiRect{{100, 130}, {500, 370}}));
    // The first option stays at the top even when the list opens upwards, so y 150 is in the last
    // row, index 2.
    EXPECT_EQ(l.items[0], (UiRect{{100, 290}, {500, 370}}));
    EXPECT_EQ(l.ItemAt({300, 150}), std::optional<std::size_t>(2));
    const UiRect high{{100, 900}, {500, 980}};
    l = DropdownListLayout::For(high, 3, {1920, 1080});
    EXPECT_EQ(l.list, (UiRect{{100, 660}, {500, 900}}));
    // This point is on the box itself, which belongs to no row.
    EXPECT_EQ(l.ItemAt({300, 950}), std::nullopt);
}

// Covers the three ways to ask: without an argument for the mouse, with an id for a finger, and
// with a point that need not have a pointer on it.
TEST_F(UiPointerTest, PointerOverUiFollowsTheRaycastTargets) {
    Screen s;
    s.field->GetComponent<Image>()->raycastTarget = false;  // no look field: the screen is open
    s.MouseMove({300, 200});
    EXPECT_TRUE(s.ui->IsPointerOverUi());
    s.MouseMove({1500, 200});
    EXPECT_FALSE(s.ui->IsPointerOverUi());
    // The mouse is still at (1500, 200), over nothing, so this answer comes from the given point
    // alone.
    EXPECT_TRUE(s.ui->IsPointerOverUi(Vec2{800, 200}));
    EXPECT_FALSE(s.ui->IsPointerOverUi(4));  // no such finger down
    s.Frame([](InputState& in) { in.SetTouch(4, {800, 200}, TouchPhase::Began); });
    EXPECT_TRUE(s.ui->IsPointerOverUi(4));
    // The system is found through its world, and the free function gives the same answer from the
    // world and the finger's id.
    EXPECT_EQ(UiSystem::Of(s.world), s.ui);
    EXPECT_TRUE(Ui::IsPointerOverUi(s.world, 4));
}

// Pressed needs both the held button and the pointer on it. The press stays Play's while the
// pointer is away, so coming back shows it pressed again without a new press.
TEST_F(UiPointerTest, ButtonShowsPressedOnlyWhileHeldOverIt) {
    Screen s;
    s.MouseMove({300, 200});
    EXPECT_TRUE(s.ui->IsHovered(*s.play));
    s.MouseDown({300, 200});
    EXPECT_TRUE(s.ui->IsPressed(*s.play));
    s.MouseMove({1500, 200});
    EXPECT_FALSE(s.ui->IsPressed(*s.play));
    EXPECT_FALSE(s.ui->IsHovered(*s.play));
    s.MouseMove({300, 200});
    EXPECT_TRUE(s.ui->IsPressed(*s.play));
    s.MouseUp({300, 200});
    EXPECT_FALSE(s.ui->IsPressed(*s.play));
}

TEST_F(UiPointerTest, AButtonThatHidesItselfOnClickIsSafe) {
    Screen s;
    // The click destroys the button and its label: the pointer must not touch them after.
    class Destroyer : public Component {
    public:
        // Called from inside Play's click, so the object goes while the pointer is still being
        // handled.
        void Boom() { GetWorld().Destroy(&GetGameObject()); }
        static void Reflect(TypeBuilder<Destroyer>& t) { t.Operation("Boom", &Destroyer::Boom); }
    };
    // The name must be known before the click, because the binding below finds the component by
    // it. The registry is shared by the whole process.
    Registry::Get().Register<Destroyer>("Destroyer");
    s.play->AddComponent<Destroyer>();
    // Replaces the "Ping 1" binding, so the click does nothing but destroy the button.
    s.play->GetComponent<Button>()->onClick.bindings = {{Ref<GameObject>(s.play), "Destroyer", "Boom", std::nullopt}};
    s.MouseDown({300, 200});
    s.MouseUp({300, 200});
    s.MouseDown({300, 200});  // now the look field
    s.MouseUp({300, 200});
    // Just the second press. The first one was caught by Play, which no longer covers the field
    // afterwards.
    EXPECT_EQ(s.fieldProbe->calls, (std::vector<std::string>{"down -1 at 300,200", "up -1 at 300,200"}));
}

TEST_F(UiPointerTest, ControlsFromASceneFileFollowTheirValuesAndThePointer) {
    World world;
    RegisterUiTypes();
    // Passed to the input system, which owns it from here on. The raw pointer serves the frame
    // helper further down.
    auto* source = new FrameInput;
    world.AddSystem(std::make_unique<InputSystem>(std::unique_ptr<InputSource>(source)));
    world.AddSystem(std::make_unique<UiSystem>(world));
    // Set up before loading, so that anything logged during the load is caught.
    LogCapture log;
    ASSERT_TRUE(world.LoadSceneNow(testing_support::Fixture("scenes/UiControls.json")));
    // The message is built only when the check fails, and then there is a first line to show.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
    auto* slider = world.Find("Volume")->GetComponent<Slider>();
    // No frame has run yet: loading alone must place the fill and the handle and fill in the
    // caption from the stored values.
    EXPECT_FLOAT_EQ(slider->fillRect.Get()->anchorMax.x, 0.25f);
    EXPECT_FLOAT_EQ(slider->handleRect.Get()->anchorMin.x, 0.25f);
    EXPECT_EQ(world.Find("Caption")->GetComponent<Text>()->text, "Normal");

    // The same as Screen's Frame, for a world that comes from a file.
    auto frame = [&](std::function<void(InputState&)> f) {
        source->next = std::move(f);
        world.Tick(1.0f / 60);
    };
    // Drag the slider to three quarters, then pick "Easy" from the dropdown.
    frame([](InputState& in) { in.SetTouch(0, {950, 520}, TouchPhase::Began); });
    frame([](InputState& in) { in.SetTouch(0, {950, 520}, TouchPhase::Ended); });
    EXPECT_FLOAT_EQ(slider->Value(), 3);
    EXPECT_FLOAT_EQ(slider->handleRect.Get()->anchorMax.x, 0.75f);
    // The first tap opens the list and the second picks from it; each needs its own down and up
    // frame, since both act on release.
    frame([](InputState& in) { in.SetTouch(0, {1600, 940}, TouchPhase::Began); });
    frame([](InputState& in) { in.SetTouch(0, {1600, 940}, TouchPhase::Ended); });
    frame([](InputState& in) { in.SetTouch(0, {1600, 780}, TouchPhase::Began); });  // row 2 of 4 below
    frame([](InputState& in) { in.SetTouch(0, {1600, 780}, TouchPhase::Ended); });
    // The second row has index 1, and the caption must follow the choice.
    EXPECT_EQ(world.Find("Mode")->GetComponent<Dropdown>()->Value(), 1);
    EXPECT_EQ(world.Find("Caption")->GetComponent<Text>()->text, "Easy");
}

}  // namespace

namespace {

// Escape (the "Cancel" button) on Play opens a full-screen panel whose Close button has
// Escape too and shuts it.
struct ShortcutScreen : Screen {
    // The base has built the whole screen by now, so Panel comes after Play under the canvas,
    // draws over it and covers it when active.
    ShortcutScreen() {
        play->AddComponent<ButtonShortcut>();
        panel = Element("Panel", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        close = Element("Close", panel, {0, 0}, {0, 0}, {800, 500}, {300, 100});
        // The bindings run in order: the ping is noted, then the panel is switched off. For
        // SetActive, 0 means off and 1 means on.
        close->AddComponent<Button>()->onClick.bindings = {
            Bind("Ping", 3), {Ref<GameObject>(panel), "GameObject", "SetActive", 0}};
        close->AddComponent<ButtonShortcut>();
        // Added here because the panel does not exist yet when the base sets up Play. Adding at
        // the end keeps "Ping 1" first.
        play->GetComponent<Button>()->onClick.bindings.push_back({Ref<GameObject>(panel), "GameObject", "SetActive", 1});
        // Hidden to begin with, so Close cannot take the key and nothing covers Play.
        panel->SetActive(false);
    }
    // A press frame and a release frame, so that the next call is a new press.
    void Escape() {
        Frame([](InputState& in) { in.SetKey(Key::Escape, true); });
        Frame([](InputState& in) { in.SetKey(Key::Escape, false); });
    }
    GameObject *panel, *close;
};

}  // namespace

// A shortcut acts only where a pointer could: its button must be on, interactable and not covered
// by something that catches the pointer. Both Play and Close listen for the same key, and the
// cover decides which of them gets it.
TEST_F(UiPointerTest, ShortcutsPressOnlyTheButtonAClickWouldReach) {
    struct Case {
        const char* what;
        std::function<void(ShortcutScreen&)> setup;
        std::vector<std::string> calls;  // after one Escape
    };
    const std::vector<Case> cases = {
        {"nothing covers Play", [](ShortcutScreen&) {}, {"Ping 1"}},
        {"the open panel covers Play: its Close takes the key", [](ShortcutScreen& s) { s.panel->SetActive(true); },
         {"Ping 3"}},
        {"a panel that lets the pointer through lets the key through",
         [](ShortcutScreen& s) {
             s.panel->SetActive(true);
             s.panel->GetComponent<Image>()->raycastTarget = false;
             s.close->SetActive(false);
         },
         {"Ping 1"}},
        {"Play not interactable", [](ShortcutScreen& s) { s.play->GetComponent<Button>()->interactable = false; }, {}},
        {"shortcut switched off", [](ShortcutScreen& s) { s.play->GetComponent<ButtonShortcut>()->SetEnabled(false); },
         {}},
        {"another input button", [](ShortcutScreen& s) { s.play->GetComponent<ButtonShortcut>()->button = "Submit"; },
         {}},
        {"the text-entry panel takes Escape", [](ShortcutScreen&) { TouchScreenKeyboard::Open("name"); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShortcutScreen s;
        c.setup(s);
        s.Frame();
        s.Escape();
        EXPECT_EQ(s.probe->calls, c.calls);
        // The text entry is not part of the screen and would stay open, taking Escape from the
        // next case as well.
        TouchScreenKeyboard::CloseAll();
    }
}

// Left mouse fires (a shortcut on "Fire1"), but a mouse press that lands on the UI is that
// element's: clicking another button must not fire as well.
TEST_F(UiPointerTest, AMousePressOnTheUiIsNoShortcutsPress) {
    // "Fire1" comes from the left mouse button and from a key. The mouse press counts for the
    // shortcut only when it lands on no UI element, which is why the same point gives different
    // results with the field on and off.
    struct Case {
        const char* what;
        Vec2 at;
        bool fieldCatchesThePointer;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"on the Quit button", {700, 100}, false, {"Ping 20", "Ping 21", "Ping 2"}},
        {"on the look field", {1600, 400}, true, {}},
        {"on nothing of the UI", {1600, 400}, false, {"Ping 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShortcutScreen s;
        s.play->GetComponent<ButtonShortcut>()->button = "Fire1";
        s.field->GetComponent<Image>()->raycastTarget = c.fieldCatchesThePointer;
        s.Frame([&](InputState& in) { in.SetPointer(c.at); });
        s.Frame([&](InputState& in) { in.SetMouseButton(0, true); });
        s.Frame([&](InputState& in) { in.SetMouseButton(0, false); });
        EXPECT_EQ(s.probe->calls, c.calls);
    }
    ShortcutScreen keys;  // the button's key still fires wherever the mouse is
    keys.play->GetComponent<ButtonShortcut>()->button = "Fire1";
    keys.Frame([](InputState& in) { in.SetPointer({700, 100}); });
    // The mouse rests on Quit, but no mouse button is involved, so the key reaches Play's
    // shortcut.
    keys.Frame([](InputState& in) { in.SetKey(Key::LeftControl, true); });
    EXPECT_EQ(keys.probe->calls, (std::vector<std::string>{"Ping 1"}));
}

TEST_F(UiPointerTest, OneEscapeOpensThePanelAndTheNextClosesIt) {
    ShortcutScreen s;
    s.Frame();
    s.Escape();
    // Close becomes active during the very press that opened the panel. If it reacted to that
    // press too, the panel would be shut again at once.
    EXPECT_TRUE(s.panel->ActiveSelf());  // its own Close waits for the next press
    s.Frame([](InputState& in) { in.SetKey(Key::Escape, true); });
    // A repeat while the key is held would fall to Play, now uncovered, and open the panel again.
    for (int i = 0; i < 5; ++i) s.Frame();  // held: no second press
    EXPECT_FALSE(s.panel->ActiveSelf());
    EXPECT_EQ(s.probe->calls, (std::vector<std::string>{"Ping 1", "Ping 3"}));
    // A pad's B is the same input button.
    s.Frame([](InputState& in) { in.SetKey(Key::Escape, false); });
    // The key was let go the frame before, so this is a fresh press. It sets the input button by
    // name, without a key.
    s.Frame([](InputState& in) { in.SetButton("Cancel", true); });
    EXPECT_TRUE(s.panel->ActiveSelf());
}
