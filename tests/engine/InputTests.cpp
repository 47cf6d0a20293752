// Input state, named axes and buttons, and replaying input scripts in a live world.
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/ScriptInputSource.h"
#include "engine/platform/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Controls.h"
#include "engine/ui/UiTypes.h"

#include <gtest/gtest.h>

#include <set>

using namespace engine;

namespace {

// Checks input from the bottom up: key names, then an InputState fed by hand, then text scripts
// that drive a whole World. An InputState gathers presses and movement during a frame, and
// ClearFrame must come before the next frame's input, or the down and up edges and pointer
// movement of the old frame linger. UpdateAxes then moves the smoothed axes by the frame's length.
// In the script tests a ScriptInputSource is parsed, handed to an InputSystem and polled as the
// world ticks, and the results are read through Input::Of. This fixture mutes the console for
// tests that provoke errors.
class QuietLog : public testing::Test {
protected:
    void SetUp() override { Log::SetConsole(false); }
    void TearDown() override { Log::SetConsole(true); }
};
using InputErrors = QuietLog;

// ---------------------------------------------------------------- keys

TEST(KeyNames, EveryKeyRoundTripsThroughItsUniqueName) {
    std::set<std::string> names;
    for (std::size_t i = 0; i < KeyCount; ++i) {
        const Key key = static_cast<Key>(i);
        names.emplace(KeyName(key));
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
    }
    // The set drops duplicates, so two keys sharing a name would leave it smaller than KeyCount.
    EXPECT_EQ(names.size(), KeyCount);
    EXPECT_EQ(KeyFromName("7"), Key::Digit7);
    EXPECT_EQ(KeyFromName("F12"), Key::F12);
    // Unknown names give no key instead of some default, and the lookup does not forgive a
    // difference in case.
    EXPECT_EQ(KeyFromName("space"), std::nullopt);
    EXPECT_EQ(KeyFromName(""), std::nullopt);
}

// ---------------------------------------------------------------- axes and buttons

// Frames of 0.1 s: sensitivity and gravity of 3/s move the axis by 0.3 a frame.
TEST(InputAxes, KeysAreSmoothedRawIsNotAndReversalSnapsToZero) {
    // One frame of the sequence: the full set of keys held, then the smoothed and raw values
    // expected after it.
    struct Frame {
        std::vector<Key> held;
        float axis;
        float raw;
    };
    // The state carries over from frame to frame, so the order matters. The fourth frame would
    // reach 1.2 and is clamped to 1. On the first A the axis stands at 0.4, snaps to 0 and then
    // moves to -0.3. A and D together cancel to a raw 0, so the axis falls back to rest, and the
    // last frame shows that it stops at 0 without overshooting.
    const std::vector<Frame> frames = {
        {{Key::D}, 0.3f, 1},  {{Key::D}, 0.6f, 1},  {{Key::Right}, 0.9f, 1}, {{Key::D}, 1.0f, 1},
        {{}, 0.7f, 0},        {{}, 0.4f, 0},        {{Key::A}, -0.3f, -1},  {{Key::A, Key::D}, -0.0f, 0},
        {{Key::Left}, -0.3f, -1}, {{}, 0.0f, 0},
    };
    InputState state;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        state.ClearFrame();
        // Each frame lists what is held, not what changes, so the other keys have to be released
        // first.
        for (std::size_t k = 0; k < KeyCount; ++k) state.SetKey(static_cast<Key>(k), false);
        for (Key k : frames[i].held) state.SetKey(k, true);
        state.UpdateAxes(0.1f);
        EXPECT_NEAR(state.GetAxis("Horizontal"), frames[i].axis, 1e-5f);
        // Raw is compared exactly: it is the bare direction of the keys, with no arithmetic over
        // time behind it.
        EXPECT_EQ(state.GetAxisRaw("Horizontal"), frames[i].raw);
        EXPECT_EQ(state.GetAxis("Vertical"), 0);
    }
}

// W stays held throughout. While a direct value is set, it replaces both the smoothed and the raw
// reading; clearing it lets the held key count again without a new press.
TEST(InputAxes, ValueSetDirectlyOverridesKeysUntilCleared) {
    InputState state;
    state.SetKey(Key::W, true);
    ASSERT_TRUE(state.SetAxis("Vertical", -0.25f));
    state.UpdateAxes(0.1f);
    EXPECT_EQ(state.GetAxis("Vertical"), -0.25f);
    EXPECT_EQ(state.GetAxisRaw("Vertical"), -0.25f);

    ASSERT_TRUE(state.ClearAxis("Vertical"));
    state.UpdateAxes(0.1f);
    EXPECT_NEAR(state.GetAxis("Vertical"), 0.3f, 1e-5f);  // from rest again
    EXPECT_EQ(state.GetAxisRaw("Vertical"), 1);
}

TEST(InputAxes, MouseAxesFollowThePointerMovementOfTheFrame) {
    InputState state;
    state.SetPointer({100, 100});  // the first position is where it is, not a movement
    EXPECT_EQ(state.GetAxis("Mouse X"), 0);
    state.ClearFrame();
    state.SetPointer({104, 98});
    state.SetPointer({110, 95});
    // Movements within one frame add up: 100 to 104 to 110 is 10 pixels, and at 0.1 a pixel that
    // reads 1.0. Likewise y goes from 100 to 95 and reads -0.5.
    EXPECT_FLOAT_EQ(state.GetAxis("Mouse X"), 1.0f);
    EXPECT_FLOAT_EQ(state.GetAxisRaw("Mouse Y"), -0.5f);
    state.ClearFrame();
    EXPECT_EQ(state.GetAxis("Mouse X"), 0);
    // ClearFrame drops the movement but keeps the position, which the next movement is measured
    // from.
    EXPECT_EQ(state.PointerPosition(), Vec2(110, 95));
}

TEST(InputButtons, DownAndUpFollowTheButtonNotEachOfItsInputs) {
    // One frame's input and the three readings of Fire1 expected after it.
    struct Step {
        const char* what;
        std::function<void(InputState&)> act;
        bool held, down, up;
    };
    // The steps share one state and build on each other. Fire1 is bound to both left control and
    // mouse button 0, so it goes down with the first of them and up with the last; changes in
    // between make no edge. The final tap leaves the button up, yet both edges are reported, so a
    // press shorter than a frame is not lost.
    const std::vector<Step> steps = {
        {"control pressed", [](InputState& s) { s.SetKey(Key::LeftControl, true); }, true, true, false},
        {"mouse pressed too", [](InputState& s) { s.SetMouseButton(0, true); }, true, false, false},
        {"control released, mouse held", [](InputState& s) { s.SetKey(Key::LeftControl, false); }, true, false, false},
        {"mouse released", [](InputState& s) { s.SetMouseButton(0, false); }, false, false, true},
        {"nothing", [](InputState&) {}, false, false, false},
        {"tapped within one frame",
         [](InputState& s) {
             s.SetButton("Fire1", true);
             s.SetButton("Fire1", false);
         },
         false, true, true},
    };
    InputState state;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        state.ClearFrame();
        step.act(state);
        EXPECT_EQ(state.GetButton("Fire1"), step.held);
        EXPECT_EQ(state.GetButtonDown("Fire1"), step.down);
        EXPECT_EQ(state.GetButtonUp("Fire1"), step.up);
    }
}

// Every on-screen action has a key and a pad button through the input map, and the map
// can be rebound by name.
TEST(InputButtons, GameplayActionsGoDownOnceByTheirKeyOrTheirPadButton) {
    struct Case {
        const char* name;
        Key key;
        PadButton pad;
    };
    const Case cases[] = {{"Use", Key::E, PadButton::X},       {"Drop", Key::G, PadButton::Y},
                          {"Door", Key::F, PadButton::DPadUp}, {"Lock", Key::R, PadButton::DPadRight},
                          {"Drink", Key::Q, PadButton::DPadDown}, {"Hints", Key::H, PadButton::Back},
                          {"Jump", Key::Space, PadButton::A},  {"Cancel", Key::Escape, PadButton::B},
                          {"Fire1", Key::LeftControl, PadButton::RightShoulder}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputState state;
        // Both passes use the same state. The key pass ends with a release, so the pad pass starts
        // from a button that is up and must produce an edge of its own.
        for (bool byPad : {false, true}) {
            auto press = [&](bool down) { byPad ? state.SetPadButton(c.pad, down) : state.SetKey(c.key, down); };
            state.ClearFrame();
            press(true);
            EXPECT_TRUE(state.GetButtonDown(c.name));
            state.ClearFrame();  // held: no second press
            EXPECT_TRUE(state.GetButton(c.name));
            EXPECT_FALSE(state.GetButtonDown(c.name));
            state.ClearFrame();
            press(false);
            EXPECT_TRUE(state.GetButtonUp(c.name));
        }
        const ButtonDefinition* definition = state.FindButtonDefinition(c.name);
        ASSERT_NE(definition, nullptr);
        // The first key of a definition is its main one; further keys may follow it.
        EXPECT_EQ(definition->keys.front(), c.key);
    }
    InputState rebound;
    // Adding a button under an existing name replaces its bindings and does not extend them: E
    // stops working and U takes over.
    rebound.AddButton({.name = "Use", .keys = {Key::U}, .padButtons = {PadButton::A}});
    rebound.SetKey(Key::E, true);
    EXPECT_FALSE(rebound.GetButtonDown("Use"));
    rebound.SetKey(Key::U, true);
    EXPECT_TRUE(rebound.GetButtonDown("Use"));
}

// The misspelled names are deliberate. Six axis reads and three button reads leave two lines in
// the log, one for each name, so a typo in code that runs every frame does not flood it. GetAxis
// and GetAxisRaw share the one report.
TEST_F(InputErrors, UnknownAxisOrButtonIsLoggedOnceAndReadsAsRest) {
    LogCapture log;
    InputState state;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(state.GetAxis("Horizonal"), 0);
        EXPECT_EQ(state.GetAxisRaw("Horizonal"), 0);
        EXPECT_FALSE(state.GetButtonDown("Jumpp"));
    }
    EXPECT_EQ(log.Count(LogLevel::Error, "Unknown input axis 'Horizonal'"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "Unknown input button 'Jumpp'"), 1);
    EXPECT_EQ(log.Lines().size(), 2u);
}

// ---------------------------------------------------------------- scripts

TEST_F(InputErrors, MalformedScriptLineRejectsTheWholeScript) {
    // Each entry is tried as the third line of an otherwise valid script. Among them are unknown
    // words, missing or extra arguments, broken quoting and an index out of range. The numeric
    // ones overflow their targets: 1e400 is beyond a double, 1e39 beyond a float and 99999999999
    // beyond a 32-bit integer.
    const std::vector<std::string> badLines = {
        "0.5 key down Spacebar",
        "0.5 key sideways W",
        "0.5 key down",
        "soon key down W",
        "-1 key down W",
        "0.1 key up A",  // before the line above it
        "0.5",
        "0.5 jump",
        "0.5 axis Horizontal fast",
        "0.5 axis Horizontal",
        "0.5 button press Jump",
        "0.5 mouse move 10",
        "0.5 mouse down 3",
        "0.5 mouse down left",
        "0.5 touch begin 0 10",
        "0.5 touch tap 0 10 10",
        "0.5 touch begin -1 10 10",
        "0.5 text unquoted",
        "0.5 text \"no closing quote",
        "0.5 text \"bad \\n escape\"",
        "0.5 text \"two\" \"strings\"",
        "0.5 text \"glued\"word",
        "0.5 click",
        "0.5 pointer sideways Pad",
        "0.5 call Pad Button",
        "0.5 call Pad Button Press maybe",
        "0.5 call Pad Button Press 1 2",
        // Numbers that do not fit what they set.
        "nan key down W",
        "1e400 key down W",
        "0.5 axis Horizontal 1e39",
        "0.5 axis Horizontal inf",
        "0.5 mouse move nan 10",
        "0.5 mouse down 1.0",
        "0.5 touch begin 99999999999 10 10",
        "0.5 touch begin 0 1e39 10",
    };
    for (const std::string& bad : badLines) {
        SCOPED_TRACE(bad);
        LogCapture log;
        ScriptInputSource script;
        EXPECT_FALSE(script.Parse("# start walking\n0.2 key down A\n" + bad + "\n0.6 key down W\n", "walk.txt"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "walk.txt:3: ")) << (log.Lines().empty() ? "" : log.Lines()[0].text);
        EXPECT_EQ(log.Lines().size(), 1u);
        InputState state;
        World world;
        script.Poll(world, 10, state);
        EXPECT_FALSE(state.GetKey(Key::A)) << "a rejected script must apply nothing";
    }
}

TEST_F(InputErrors, MissingScriptFileIsAnError) {
    LogCapture log;
    ScriptInputSource script;
    EXPECT_FALSE(script.Load("/nonexistent/input.txt"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "/nonexistent/input.txt"));
}

class ScriptWorld : public QuietLog {
protected:
    // Runs the script in `world`, one frame of `dt` seconds per call to Frame().
    void Run(const std::string& text) {
        // Ownership passes from here to the input system and on to the world. A failed ASSERT
        // leaves this helper but not the test that called it.
        auto script = std::make_unique<ScriptInputSource>();
        ASSERT_TRUE(script->Parse(text, "test.txt"));
        world.AddSystem(std::make_unique<InputSystem>(std::move(script)));
    }
    // A quarter of a second is exact in binary, so the sums land exactly on script times such as
    // 0.5 and 1.0.
    void Frame(float dt = 0.25f) { world.Tick(dt); }

    World world;
};

TEST_F(ScriptWorld, KeyIsDownOnlyOnTheFrameThatReachesItsTime) {
    Run("0.5 key down W\n1.0 key up W\n");
    struct Expect {
        bool held, down, up;
    };
    const std::vector<Expect> frames = {
        {false, false, false},  // 0.25
        {true, true, false},    // 0.5
        {true, false, false},   // 0.75
        {false, false, true},   // 1.0
        {false, false, false},  // 1.25
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        Frame();
        EXPECT_EQ(Input::Of(world).GetKey(Key::W), frames[i].held);
        EXPECT_EQ(Input::Of(world).GetKeyDown(Key::W), frames[i].down);
        EXPECT_EQ(Input::Of(world).GetKeyUp(Key::W), frames[i].up);
    }
}

TEST_F(ScriptWorld, ScriptReplaysPointerTouchTextButtonsAndAxes) {
    // The first frame ends at 0.25 and takes all lines up to 0.2; the second, at 0.5, takes the
    // rest. An axis name may contain a space without quotes, as in Mouse X, and inside quoted text
    // a backslash escapes a quote or another backslash.
    Run("0 mouse move 10 20\n"
        "0.1 touch begin 3 50 60\n"
        "0.2 touch move 3 55 70\n"
        "0.2 text \"say \\\"hi\\\" \\\\o/\"\n"
        "0.2 button down Jump\n"
        "0.2 axis Mouse X 0.75\n"
        "0.2 mouse down 1\n"
        "0.5 touch end 3 55 70\n"
        "0.5 axis Mouse X clear\n"
        "0.5 mouse move 30 10\n");
    Frame();
    EXPECT_EQ(Input::Of(world).MousePosition(), Vec2(10, 20));
    ASSERT_EQ(Input::Of(world).TouchCount(), 1);
    EXPECT_EQ(Input::Of(world).GetTouch(0).phase, TouchPhase::Began);  // moved in the frame it began
    EXPECT_EQ(Input::Of(world).GetTouch(0).position, Vec2(55, 70));
    EXPECT_EQ(Input::Of(world).InputString(), "say \"hi\" \\o/");
    EXPECT_TRUE(Input::Of(world).GetButtonDown("Jump"));
    EXPECT_EQ(Input::Of(world).GetAxis("Mouse X"), 0.75f);
    EXPECT_TRUE(Input::Of(world).GetMouseButtonDown(1));

    Frame();
    // An ended touch is still listed in the frame it ends, so that readers can see the phase; the
    // next frame drops it.
    EXPECT_EQ(Input::Of(world).GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::Of(world).InputString(), "");
    // The script has no release for Jump or the mouse button, so both stay held while their down
    // edges pass.
    EXPECT_TRUE(Input::Of(world).GetButton("Jump"));
    EXPECT_FALSE(Input::Of(world).GetButtonDown("Jump"));
    EXPECT_FLOAT_EQ(Input::Of(world).GetAxis("Mouse X"), 2.0f);  // cleared: 20 pixels of movement
    EXPECT_TRUE(Input::Of(world).GetMouseButton(1));

    Frame();
    EXPECT_EQ(Input::Of(world).TouchCount(), 0);
    EXPECT_EQ(Input::Of(world).GetAxis("Mouse X"), 0);
}

// What the script's click, pointer and call commands reach.
class ScriptProbe : public Component {
public:
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Say(const std::string& s) { calls.push_back("Say " + s); }
    void Scale(float f) { calls.push_back("Scale " + std::to_string(f)); }
    // Makes the three methods callable by name, from scripts as well as from UI bindings. A name
    // not listed here, such as Jump, cannot be called.
    static void Reflect(TypeBuilder<ScriptProbe>& t) {
        t.Operation("Ping", &ScriptProbe::Ping).Operation("Say", &ScriptProbe::Say).Operation("Scale", &ScriptProbe::Scale);
    }
};

TEST_F(ScriptWorld, ClickPointerAndCallReachTheNamedObjects) {
    RegisterUiTypes();
    Registry::Get().Register<ScriptProbe>("ScriptProbe");
    auto* probe = world.CreateObject("Game Controller")->AddComponent<ScriptProbe>();
    // Builds an event with a single binding: the probe's object, the component's registered name,
    // the operation, and no argument.
    auto bind = [&](const std::string& operation) {
        return UiEvent{{UiBinding{Ref<GameObject>(&probe->GetGameObject()), "ScriptProbe", operation, std::nullopt}}};
    };
    world.CreateObject("Play")->AddComponent<Button>()->onClick = bind("Ping");
    auto* pad = world.CreateObject("Pad")->AddComponent<EventTrigger>();
    pad->pointerDown = bind("Ping");
    pad->pointerUp = bind("Ping");
    world.CreateObject("Hidden")->SetActive(false);

    Run("0 click Play\n"
        "0 pointer down Pad\n"
        "0 call \"Game Controller\" ScriptProbe Say \"a b\"\n"
        "0 call \"Game Controller\" ScriptProbe Scale 2\n"
        "0 click Hidden\n"
        "0 call Play ScriptProbe Ping\n"
        "0 call \"Game Controller\" ScriptProbe Jump\n"
        "0.5 pointer up Pad\n");
    LogCapture log;
    Frame();
    // The script's argument text is converted to the parameter's type: "a b" arrives as one
    // string, and 2 as a float, which std::to_string prints with six decimals.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Ping", "Ping", "Say a b", "Scale 2.000000"}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "test.txt:5: no active object 'Hidden'"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "test.txt:6: 'Play' has no component 'ScriptProbe'"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "test.txt:7: call ScriptProbe.Jump on 'Game Controller' failed"));

    Frame();
    EXPECT_EQ(probe->calls.size(), 5u);  // the pointer went up
}

// A script names the objects of the world that runs it, even with a newer world about.
TEST_F(ScriptWorld, CallsReachTheObjectsOfTheScriptsOwnWorld) {
    Registry::Get().Register<ScriptProbe>("ScriptProbe");
    auto* mine = world.CreateObject("Target")->AddComponent<ScriptProbe>();
    // Both worlds hold an object with the same name, so a lookup through the most recently made
    // world would reach the wrong probe.
    World newer;
    auto* theirs = newer.CreateObject("Target")->AddComponent<ScriptProbe>();
    Run("0 call Target ScriptProbe Ping\n");
    Frame();
    EXPECT_EQ(mine->calls, (std::vector<std::string>{"Ping"}));
    EXPECT_TRUE(theirs->calls.empty());
}

// Each world reads its own input system; a newer one does not take the keys over, and a
// world without one reads every key up.
TEST(InputOfAWorld, ReadsThatWorldsInputSystemOnly) {
    World first;
    InputSystem* firstInput = first.AddSystem(std::make_unique<InputSystem>());
    World second;
    second.AddSystem(std::make_unique<InputSystem>());
    World none;
    // The world owns the system, and the pointer kept from AddSystem allows writing to its state
    // directly. No tick is needed before the key can be read.
    firstInput->State().SetKey(Key::W, true);
    EXPECT_TRUE(Input::Of(first).GetKey(Key::W));
    EXPECT_FALSE(Input::Of(second).GetKey(Key::W));
    EXPECT_FALSE(Input::Of(none).GetKey(Key::W));
    // A world without an input system gives empty answers and does not fail.
    EXPECT_EQ(Input::Of(none).TouchCount(), 0);
}

}  // namespace
