// The player's settings file, and rebinding the input map through it.
#include "engine/input/InputState.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/settings/Settings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace engine;
using testing_support::TempDir;

namespace {

// A setting that keeps its default here would pass the round trip even if Save forgot it, because
// Load would fill in the same default. A new setting therefore needs a line here with a value that
// differs from its default.
Settings Changed() {
    Settings s;
    s.mouseSensitivity = 2.5f;
    s.invertY = true;
    s.rawMouse = true;
    s.fieldOfView = 95;
    s.headBob = false;
    s.masterVolume = 0.8f;
    s.effectsVolume = 0.5f;
    s.voiceVolume = 0.25f;
    s.musicVolume = 0;
    s.brightness = 1.4f;
    s.keys["Use"] = {"T"};
    s.keys["MoveForward"] = {"I", "Up"};
    s.pad["Drink"] = {"LeftShoulder"};
    s.stickSensitivity = 0.5f;
    s.touchControls = false;
    s.windowMode = WindowMode::Borderless;
    s.resolutionScale = 0.75f;
    s.vsync = false;
    s.frameCap = 0;
    s.shadows = ShadowQuality::Medium;
    s.captions = true;
    s.captionSize = 40;
    return s;
}

TEST(SettingsFile, EveryChangedValueSurvivesASaveAndALoad) {
    TempDir dir;
    // The test does not create the two folders in this path, so Save has to cope with folders that
    // are not there yet.
    const std::string path = dir.File("config/wronghouse/settings.json");
    const Settings saved = Changed();
    ASSERT_TRUE(SettingsFile::Save(saved, path));
    EXPECT_EQ(SettingsFile::Load(path), saved);
    // The defaults round-trip as well (nothing optional is written as a value).
    ASSERT_TRUE(SettingsFile::Save(Settings{}, path));
    EXPECT_EQ(SettingsFile::Load(path), Settings{});
}

TEST(SettingsFile, LivesInTheConfigFolderAndIgnoresARelativeOne) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string kept = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(SettingsFile::DefaultPath(), "/tmp/cfg/wronghouse/settings.json");
    // The XDG rules accept only absolute paths here, so a relative value counts as unset and the
    // path falls back to .config under HOME.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(SettingsFile::DefaultPath(), "/home/someone/.config/wronghouse/settings.json");
    if (old) setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

struct BadFileCase {
    const char* name;
    const char* text;
    const char* logged;  // a fragment of the error or warning
};

class SettingsFileBadValues : public testing::TestWithParam<BadFileCase> {};

// Load never fails outright: it logs the problem and returns usable settings. Each file holds a
// single bad value, so the result must equal the defaults as a whole.
TEST_P(SettingsFileBadValues, AreLoggedAndLeaveTheirDefault) {
    const BadFileCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("settings.json");
    ASSERT_TRUE(Files::WriteAtomic(path, c.text));
    LogCapture log;
    // The console is silenced only around the load. The capture still receives the lines that are
    // checked below.
    Log::SetConsole(false);
    const Settings s = SettingsFile::Load(path);
    Log::SetConsole(true);
    EXPECT_EQ(s, Settings{});
    bool found = false;
    for (const auto& line : log.Lines()) found = found || line.text.find(c.logged) != std::string::npos;
    EXPECT_TRUE(found) << c.name;
}

// The cases cover unreadable files, numbers out of range (140 degrees against a limit of 110),
// unknown names and a binding that is not allowed. The lambda makes each case's name part of the
// test name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileBadValues,
    testing::Values(BadFileCase{"Truncated", "{\"fieldOfView\": 9", "using the default settings"},
                    BadFileCase{"NotAnObject", "[1, 2]", "not a settings file"},
                    BadFileCase{"FovTooWide", R"({"fieldOfView": 140})", "expected a number from 60 to 110"},
                    BadFileCase{"VolumeAboveOne", R"({"masterVolume": 1.5})", "masterVolume"},
                    BadFileCase{"UnknownKey", R"({"keys": {"Use": ["NoSuchKey"]}})", "'NoSuchKey' is not a known key"},
                    BadFileCase{"UnknownAction", R"({"keys": {"Fly": ["T"]}})", "not an action that can be bound"},
                    BadFileCase{"PadOnMovement", R"({"pad": {"MoveBack": ["A"]}})", "left stick"},
                    BadFileCase{"FrameCapTooLow", R"({"frameCap": 10})", "frameCap"},
                    BadFileCase{"UnknownWindowMode", R"({"windowMode": "Exclusive"})", "expected one of"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFile, AMissingFileIsTheDefaults) {
    TempDir dir;
    EXPECT_EQ(SettingsFile::Load(dir.File("none.json")), Settings{});
}

// ---------------------------------------------------------------- bindings

TEST(SettingsBindings, EveryGameplayActionAndDirectionCanBeBound) {
    // Looks for each action by name rather than comparing the whole list, so adding an action does
    // not break the test, while removing or renaming one does.
    const auto& actions = BindableActions();
    for (const char* a : {"MoveForward", "MoveBack", "MoveLeft", "MoveRight", "Jump", "Fire1", "Cancel", "Use", "Drop",
                          "Door", "Lock", "Drink", "Hints"}) {
        EXPECT_NE(std::find(actions.begin(), actions.end(), a), actions.end()) << a;
        EXPECT_FALSE(DefaultKeysOf(a).empty()) << a;
    }
    EXPECT_EQ(DefaultKeysOf("MoveForward"), (std::vector<std::string>{"W", "Up"}));
}

// A conflict names the two actions and the key they share. "E" is the default key of "Use", so
// giving it to "Drink" produces exactly one.
TEST(SettingsBindings, TheDefaultsHaveNoConflictAndASharedKeyIsOne) {
    Settings s;
    EXPECT_TRUE(FindConflicts(s).empty());
    s.keys["Drink"] = {"E"};
    EXPECT_EQ(FindConflicts(s), (std::vector<BindingConflict>{{"Use", "Drink", "E"}}));
}

// A frame as a source makes it: clear, report, smooth.
void Frame(InputState& in, Key key, bool down) {
    in.ClearFrame();
    in.SetKey(key, down);
    in.UpdateAxes(0.1f);
}

TEST(SettingsBindings, ARebindingTakesEffectInTheNextFrameAndSurvivesARestart) {
    TempDir dir;
    const std::string path = dir.File("settings.json");
    InputState input;
    Settings s;
    s.keys["Use"] = {"T"};
    s.keys["MoveForward"] = {"I"};
    s.pad["Use"] = {"LeftShoulder"};
    // Changing the settings has no effect on the input by itself: the bindings reach it only
    // through this call.
    ApplyBindings(s, input);
    ASSERT_TRUE(SettingsFile::Save(s, path));

    Frame(input, Key::T, true);
    EXPECT_TRUE(input.GetButtonDown("Use"));
    Frame(input, Key::T, false);
    Frame(input, Key::E, true);
    EXPECT_FALSE(input.GetButtonDown("Use")) << "the old key is let go";
    Frame(input, Key::I, true);
    // The raw axis is not smoothed, so a single frame with the key down is enough to see it.
    EXPECT_GT(input.GetAxisRaw("Vertical"), 0);
    Frame(input, Key::I, false);
    // The frame is written out by hand because the helper reports keys only. The pad binding is
    // separate from the key binding of the same action.
    input.ClearFrame();
    input.SetPadButton(PadButton::LeftShoulder, true);
    EXPECT_TRUE(input.GetButton("Use"));

    // A new run: a fresh input map, the settings read back from disk.
    InputState restarted;
    // Nothing carries over from the first input map, so these bindings can only have come from the
    // file.
    ApplyBindings(SettingsFile::Load(path), restarted);
    Frame(restarted, Key::T, true);
    EXPECT_TRUE(restarted.GetButtonDown("Use"));
    // What was not rebound keeps its key, and the mouse still fires.
    Frame(restarted, Key::F, true);
    EXPECT_TRUE(restarted.GetButtonDown("Door"));
    // Rebinding replaces keys and pad buttons by action. An action left alone keeps its mouse
    // button as well.
    EXPECT_EQ(restarted.FindButtonDefinition("Fire1")->mouseButtons, std::vector<int>{0});
}

TEST(SettingsBindings, ResettingGivesBackTheDefaultKeys) {
    InputState input;
    Settings s;
    s.keys["Door"] = {"Z"};
    ApplyBindings(s, input);
    // The map holds only the player's changes, and an action missing from it has its default keys.
    // ApplyBindings must therefore start from the defaults, not from what the input holds, or
    // "Door" would stay on Z.
    s.keys.clear();
    ApplyBindings(s, input);
    Frame(input, Key::F, true);
    EXPECT_TRUE(input.GetButtonDown("Door"));
}

TEST(SettingsLook, SensitivityScalesTheMouseAndInvertYTurnsItOver) {
    struct Case {
        float sensitivity;
        bool invertY;
        Vec2 expected;  // Mouse X, Mouse Y for a move of (10, 10) pixels
    };
    // At sensitivity 1 a move of 10 pixels reads as 1, so a pixel counts 0.1. At 0.5 the same move
    // gives 0.5, and inverting turns over the sign of Y alone.
    for (const Case& c : {Case{1, false, {1, 1}}, Case{2, false, {2, 2}}, Case{0.5f, true, {0.5f, -0.5f}}}) {
        InputState input;
        Settings s;
        s.mouseSensitivity = c.sensitivity;
        s.invertY = c.invertY;
        ApplyLook(s, input);
        ApplyLook(s, input);  // applying twice is applying once
        // Motion is the difference between two pointer positions. The first frame sets the
        // starting point, and the second clear drops any motion that caused, so only the move of
        // (10, 10) is measured.
        input.ClearFrame();
        input.SetPointer({0, 0});
        input.ClearFrame();
        input.SetPointer({10, 10});
        EXPECT_FLOAT_EQ(input.GetAxisRaw("Mouse X"), c.expected.x);
        EXPECT_FLOAT_EQ(input.GetAxisRaw("Mouse Y"), c.expected.y);
    }
}

}  // namespace
