// Clicks and pointer events on UI objects, the operations they call, and how bindings
// are read from scene files.
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiTypes.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// The far end of the bindings: notes every call it gets.
class UiProbe : public Component {
public:
    // Kept in call order. Tests compare the whole list, so an extra, missing or reordered call
    // fails as surely as a wrong argument.
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Show(int i) { calls.push_back("Show " + std::to_string(i)); }
    // std::to_string prints a float with six decimals, which is why 2.5 is expected as "Level
    // 2.500000".
    void Level(float f) { calls.push_back("Level " + std::to_string(f)); }
    static void Reflect(TypeBuilder<UiProbe>& t) {
        // Bindings find a method by these strings, so a changed name must also change in the Bind
        // calls, the scene JSON and the expected log messages.
        t.Operation("Ping", &UiProbe::Ping).Operation("Show", &UiProbe::Show).Operation("Level", &UiProbe::Level);
    }
};

// Canvas (group) > Panel > Play (button), and a Controller that the bindings call.
struct Menu {
    // Runs again for each case of a table test, so registering the same types repeatedly in one
    // process has to work.
    Menu() {
        RegisterUiTypes();
        Registry::Get().Register<UiProbe>("UiProbe");
        // The scene JSON test refers to this object as id 1, so keep it the first one created.
        controller = world.CreateObject("Controller");
        probe = controller->AddComponent<UiProbe>();
        canvas = world.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        group = canvas->AddComponent<CanvasGroup>();
        panel = world.CreateObject("Panel", &canvas->GetTransform());
        play = world.CreateObject("Play", &panel->GetTransform());
        button = play->AddComponent<Button>();
        // Order matters: a click is expected to give "Show 2" and then "Ping".
        button->onClick.bindings = {Bind("Show", 2), Bind("Ping")};
    }
    // Leaving out arg makes a binding with no argument of its own. An event that carries a value
    // then passes that value, while one without a value, such as a click, passes nothing.
    UiBinding Bind(const std::string& operation, std::optional<int> arg = std::nullopt) const {
        return {Ref<GameObject>(controller), "UiProbe", operation, arg};
    }

    // The raw pointers below refer to objects held by this world and must not outlive it. A case
    // that destroys one of them must not follow its pointer afterwards.
    World world;
    GameObject* controller;
    UiProbe* probe;
    GameObject* canvas;
    CanvasGroup* group;
    GameObject* panel;
    GameObject* play;
    Button* button;
};

class UiTest : public testing::Test {
protected:
    // These tests provoke errors on purpose, so console output is off while they run. LogCapture
    // still receives the lines.
    void SetUp() override { Log::SetConsole(false); }
    void TearDown() override { Log::SetConsole(true); }
};

TEST_F(UiTest, ClickAndPointerRunTheirBindingsUnlessThePointerIsSwitchedOff) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the setup lambdas capture nothing and reach
        // the scene through their argument.
        void (*setup)(Menu&);
        // Kept apart from receivesPointer because the button's own state stops only clicks, while
        // a blocking group or an inactive parent stops pointer events too.
        bool clickable;
        bool receivesPointer;
    };
    const std::vector<Case> cases = {
        {"as built", [](Menu&) {}, true, true},
        {"button not interactable", [](Menu& m) { m.button->interactable = false; }, false, true},
        {"button disabled", [](Menu& m) { m.button->SetEnabled(false); }, false, true},
        {"no button", [](Menu& m) { m.world.Destroy(m.button); }, false, true},
        {"parent group not interactable", [](Menu& m) { m.group->interactable = false; }, false, false},
        {"parent group lets rays through", [](Menu& m) { m.group->blocksRaycasts = false; }, false, false},
        {"group on the button itself", [](Menu& m) { m.play->AddComponent<CanvasGroup>()->interactable = false; }, false, false},
        {"parent inactive", [](Menu& m) { m.panel->SetActive(false); }, false, false},
        {"a disabled group has no say",
         [](Menu& m) {
             // This alone would block both kinds of event, as an earlier case shows. Disabling the
             // group on the next step must cancel that.
             m.group->interactable = false;
             m.group->SetEnabled(false);
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case keeps one setup from leaking into the next and starts with an
        // empty call list.
        Menu menu;
        auto* trigger = menu.play->AddComponent<EventTrigger>();
        // The arguments 7 and 8 differ from the click's 2, so the call list shows which event ran
        // which binding.
        trigger->pointerDown.bindings = {menu.Bind("Show", 7)};
        trigger->pointerUp.bindings = {menu.Bind("Show", 8)};
        c.setup(menu);

        EXPECT_EQ(Ui::Click(*menu.play), c.clickable);
        EXPECT_EQ(Ui::PointerDown(*menu.play), c.receivesPointer);
        EXPECT_EQ(Ui::PointerUp(*menu.play), c.receivesPointer);
        std::vector<std::string> expected;
        // As built, the list is "Show 2", "Ping", "Show 7", "Show 8". With the button disabled
        // only the last two remain, and with a blocking group it is empty, so a refused event must
        // also run nothing.
        if (c.clickable) expected = {"Show 2", "Ping"};
        if (c.receivesPointer) expected.insert(expected.end(), {"Show 7", "Show 8"});
        EXPECT_EQ(menu.probe->calls, expected);
    }
}

TEST_F(UiTest, BrokenBindingIsLoggedAndTheOthersStillRun) {
    Menu menu;
    GameObject* gone = menu.world.CreateObject("Gone");
    // The reference is taken while the object is still alive and the object is destroyed
    // afterwards, so the binding holds a stale target and not one that was never set.
    UiBinding toGone{Ref<GameObject>(gone), "UiProbe", "Ping", std::nullopt};
    menu.world.Destroy(gone);
    // Four broken bindings surround two working ones. "Show 1" follows a failure and "Ping" comes
    // last, so stopping at any failure would lose a call.
    menu.button->onClick.bindings = {
        menu.Bind("Vanish"),
        menu.Bind("Show", 1),
        {Ref<GameObject>(menu.controller), "Camera", "Ping", std::nullopt},
        toGone,
        menu.Bind("Show"),  // takes an int and gets nothing
        menu.Bind("Ping"),
    };
    // Created just before the click, so the line count below covers what the click logs and not
    // the setup.
    LogCapture log;
    // The result says the click was accepted, not that its bindings succeeded.
    EXPECT_TRUE(Ui::Click(*menu.play));
    EXPECT_EQ(menu.probe->calls, (std::vector<std::string>{"Show 1", "Ping"}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'UiProbe' on 'Controller' has no operation 'Vanish'"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'Controller' has no component 'Camera'"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "the target of UiProbe.Ping is missing"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Operation 'UiProbe.Show' on 'Controller' cannot take the argument none"));
    // One line for each broken binding: none is silent and none is reported twice.
    EXPECT_EQ(log.Lines().size(), 4u);
}

TEST_F(UiTest, SliderAndDropdownPassTheirValueUnlessTheBindingHasOne) {
    Menu menu;
    auto* slider = menu.play->AddComponent<Slider>();
    slider->minValue = 0;
    slider->maxValue = 10;
    // "Level" has no argument and receives the slider's value. "Show" has its own 4, which wins
    // over the value.
    slider->onValueChanged.bindings = {menu.Bind("Level"), menu.Bind("Show", 4)};
    auto* dropdown = menu.play->AddComponent<Dropdown>();
    dropdown->options = {"Easy", "Normal", "Hard"};
    dropdown->onValueChanged.bindings = {menu.Bind("Show")};

    slider->SetValue(2.5f);
    slider->SetValue(2.5f);  // unchanged: no event
    slider->SetValue(99);    // clamped
    // Later values are rounded, so 6.6 becomes 7. Setting the flag raises no event itself.
    slider->wholeNumbers = true;
    slider->SetValue(6.6f);
    dropdown->SetValue(2);
    dropdown->SetValue(-3);  // clamped to the first option
    // Three slider changes (2.5, 10, 7) run two bindings each, and two dropdown changes (2, 0) run
    // one each, giving eight calls. The repeated 2.5 adds none.
    EXPECT_EQ(menu.probe->calls, (std::vector<std::string>{"Level 2.500000", "Show 4", "Level 10.000000", "Show 4",
                                                           "Level 7.000000", "Show 4", "Show 2", "Show 0"}));
    EXPECT_EQ(slider->Value(), 7);
    EXPECT_EQ(dropdown->Value(), 0);
}

// Values read from a scene file are kept as written; reads constrain them.
TEST_F(UiTest, ValuesOutOfRangeReadAsTheNearestAllowed) {
    Menu menu;
    auto* image = menu.play->AddComponent<Image>();
    auto* slider = menu.play->AddComponent<Slider>();
    ReadContext r;
    // Reading through the reflected field skips SetFillAmount, so 1.5 is stored and FillAmount()
    // has to limit it to 1.
    Registry::Get().Find("Image")->FindField("fillAmount")->read(image, Json(1.5), r);
    Registry::Get().Find("Slider")->FindField("value")->read(slider, Json(-2), r);
    // An out-of-range number is not a read error.
    EXPECT_EQ(r.errors, 0);
    EXPECT_EQ(image->FillAmount(), 1);
    EXPECT_EQ(slider->Value(), 0);
    image->SetFillAmount(-0.5f);
    EXPECT_EQ(image->FillAmount(), 0);
}

TEST_F(UiTest, BindingsReadFromAndWriteToSceneJson) {
    Menu menu;
    // The second binding has no "arg" key. It must read as nullopt and be left out again on
    // writing, or the round trip below fails.
    const Json written = Json::parse(R"([
        {"target": {"object": 1}, "component": "UiProbe", "operation": "Show", "arg": 2},
        {"target": {"object": 1}, "component": "UiProbe", "operation": "Ping"}
    ])");
    ReadContext r;
    r.file = "menu.json";
    r.field = "onClick";
    // Turns an object id from the file into a live object. Reference fixups depend on it.
    r.resolve = [&](std::uint32_t id) { return menu.world.FindById(id); };
    UiEvent event;
    Codec<UiEvent>::Read(written, event, r);
    // References are resolved in a second step after Read, so the fixups must run before errors or
    // targets are checked.
    for (auto& fixup : r.fixups) fixup();
    ASSERT_EQ(r.errors, 0);
    ASSERT_EQ(event.bindings.size(), 2u);
    EXPECT_EQ(event.bindings[0].target, menu.controller);
    EXPECT_EQ(event.bindings[0].arg, 2);
    EXPECT_EQ(event.bindings[1].arg, std::nullopt);
    WriteContext w;
    // Comparing parsed JSON checks both the id of the target and the absent argument without
    // depending on spacing.
    EXPECT_EQ(Codec<UiEvent>::Write(event, w), written);

    struct Bad {
        const char* json;
        const char* message;
    };
    // Each entry has exactly one fault, since the loop expects one error. The null targets in the
    // first three are therefore accepted without an error of their own.
    const std::vector<Bad> bad = {
        {R"([{"target": null, "component": "UiProbe"}])", "field 'onClick[0]': missing \"operation\""},
        {R"([{"target": null, "component": "UiProbe", "operation": "Show", "arg": "two"}])",
         "field 'onClick[0].arg': expected a whole number"},
        {R"([{"target": null, "component": "UiProbe", "operation": "Show", "args": 2}])",
         "field 'onClick[0].args': unknown field"},
        {R"([{"target": {"object": 99}, "component": "UiProbe", "operation": "Show"}])",
         "field 'onClick[0].target': reference to object 99 does not resolve"},
        {R"({"target": null})", "field 'onClick': expected a list"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.json);
        LogCapture log;
        ReadContext context;
        context.field = "onClick";
        // This lambda refers to the menu declared above, which outlives the loop. Object 99 does
        // not exist there.
        context.resolve = r.resolve;
        UiEvent e;
        Codec<UiEvent>::Read(Json::parse(b.json), e, context);
        // Some faults show up in Read and others, such as an unresolved reference, may wait for
        // the fixups, so both steps run before counting.
        for (auto& fixup : context.fixups) fixup();
        EXPECT_EQ(context.errors, 1);
        // On failure this prints the first logged line. The check for an empty log avoids indexing
        // into nothing.
        EXPECT_TRUE(log.Contains(LogLevel::Error, b.message)) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    }
}

}  // namespace
