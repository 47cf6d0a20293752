// The settings screen on a bare world: rebinding through it, stepping its rows, and what it
// applies and keeps across a restart.
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Log.h"
#include "engine/render/Screen.h"
#include "engine/ui/Layout.h"
#include "game/GameTypes.h"
#include "game/settings/SettingsScreen.h"
#include "support/FrameInput.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;
using testing_support::FrameInput;

namespace {

int ActionIndex(const std::string& action) {
    const auto& a = BindableActions();
    return static_cast<int>(std::find(a.begin(), a.end(), action) - a.begin());
}

// One run of the game: a world with input and sound, and the settings canvas.
struct GameRun {
    explicit GameRun(const std::string& path) {
        auto source = std::make_unique<FrameInput>();
        frame = source.get();
        input = world.AddSystem(std::make_unique<InputSystem>(std::move(source)));
        audio = world.AddSystem(std::make_unique<AudioSystem>());
        GameObject* canvas = world.CreateObject("SettingsCanvas");
        canvas->AddComponent<Canvas>();
        screen = canvas->AddComponent<SettingsScreen>();
        screen->settingsPath = path;
        world.Tick(0.02f);
    }
    // A frame in which `key` goes down, then one in which it comes up; says whether Use
    // went down in the first.
    bool Press(Key key) {
        frame->next = [key](InputState& s) { s.SetKey(key, true); };
        world.Tick(0.02f);
        const bool use = Input::Of(world).GetButtonDown("Use");
        frame->next = [key](InputState& s) { s.SetKey(key, false); };
        world.Tick(0.02f);
        return use;
    }
    bool UseDownAfterPressing(Key key) { return Press(key); }

    World world;
    FrameInput* frame = nullptr;
    InputSystem* input = nullptr;
    AudioSystem* audio = nullptr;
    SettingsScreen* screen = nullptr;
};

class SettingsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        game::RegisterGameTypes();
    }
    void TearDown() override {
        DisplayGamma::Set(1);
        QualitySettings::SetQualityLevel(2);
        Log::SetConsole(true);
    }
    testing_support::TempDir dir;
    std::string path = dir.File("config/wronghouse/settings.json");
};

TEST_F(SettingsScreenTest, AKeyPressedAfterRebindTakesOverInTheNextFrameAndSurvivesARestart) {
    {
        GameRun run(path);
        run.screen->Open();
        run.screen->Rebind(ActionIndex("Use"));
        run.world.Tick(0.02f);  // the frame of the click that asked
        run.Press(Key::T);
        EXPECT_FALSE(run.screen->Rebinding());
        EXPECT_EQ(KeysOf(run.screen->Current(), "Use"), std::vector<std::string>{"T"});
        EXPECT_TRUE(run.UseDownAfterPressing(Key::T)) << "the next frame";
        EXPECT_FALSE(run.UseDownAfterPressing(Key::E));
    }
    GameRun restarted(path);
    EXPECT_TRUE(restarted.UseDownAfterPressing(Key::T));
    EXPECT_FALSE(restarted.UseDownAfterPressing(Key::E));
}

TEST_F(SettingsScreenTest, EscapeLeavesTheBindingAsItWasAndResetBringsBackTheDefaults) {
    GameRun run(path);
    run.screen->Rebind(ActionIndex("Use"));
    run.world.Tick(0.02f);
    run.Press(Key::Escape);
    EXPECT_FALSE(run.screen->Rebinding());
    EXPECT_EQ(KeysOf(run.screen->Current(), "Use"), std::vector<std::string>{"E"});

    run.screen->Rebind(ActionIndex("Use"));
    run.world.Tick(0.02f);
    run.Press(Key::F);  // Door's key: a conflict, shown, not refused
    EXPECT_EQ(FindConflicts(run.screen->Current()).size(), 1u);
    run.screen->ResetDefaults();
    EXPECT_TRUE(FindConflicts(run.screen->Current()).empty());
    EXPECT_TRUE(run.UseDownAfterPressing(Key::E));
    EXPECT_EQ(SettingsFile::Load(path), Settings{});
}

// Each row steps within its range and what it sets reaches the part of the game it is for.
TEST_F(SettingsScreenTest, StepsStayInRangeAndReachTheSoundAndThePicture) {
    GameRun run(path);
    const auto step = [&](int row, int dir, int times) {
        for (int i = 0; i < times; ++i) run.screen->Step(row * 2 + (dir > 0 ? 1 : 0));
    };
    step(SettingsScreen::FieldOfView, +1, 20);
    EXPECT_FLOAT_EQ(run.screen->Current().fieldOfView, 110);
    step(SettingsScreen::FieldOfView, -1, 20);
    EXPECT_FLOAT_EQ(run.screen->Current().fieldOfView, 60);
    step(SettingsScreen::MasterVolume, -1, 5);
    step(SettingsScreen::VoiceVolume, -1, 20);
    EXPECT_NEAR(run.audio->Mix(AudioBus::Effects), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(run.audio->Mix(AudioBus::Voice), 0);
    step(SettingsScreen::Brightness, +1, 3);
    EXPECT_NEAR(DisplayGamma::Get(), 1.3f, 1e-5f);
    step(SettingsScreen::Shadows, -1, 5);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    step(SettingsScreen::FrameCap, +1, 5);  // 240 -> 360, then no cap, and it stays there
    EXPECT_EQ(run.screen->Current().frameCap, 0);
    step(SettingsScreen::FrameCap, -1, 1);
    EXPECT_EQ(run.screen->Current().frameCap, 360);
    step(SettingsScreen::CaptionSize, +1, 10);
    EXPECT_EQ(run.screen->Current().captionSize, 48);
    EXPECT_EQ(SettingsFile::Load(path), run.screen->Current()) << "every step is written";
}

}  // namespace
