// The gameplay scene's menus and dialogs as a player meets them, headless: the shipped scene
// on a fresh data folder, pressed by pointer position and by key. The pause menu is modal,
// Escape opens and closes it, dialogs lie above the on-screen controls, an outcome dialog
// takes the tutorial message off the screen, and the way out asks first.
#include "engine/audio/AudioListener.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/services/ads/AdScreens.h"
#include "game/ads/HouseAdverts.h"
#include "engine/ui/Graphics.h"
#include "engine/scene/Assets.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/ads/AdManager.h"
#include "game/core/GameController.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "support/FrameInput.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace engine;

namespace {

class GamePlayMenu : public testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        game::RegisterGameTypes();
        Layers::LoadNames(Assets::Path("settings/layers.json"));
        ASSERT_TRUE(Application::SetPersistentDataPath(dir.Path()));
        PlayerPrefs::Store().Open(dir.File("prefs.json"));
        Korvane::AdManager::ResetShared();
        GameController::AdsCounter2 = 2;
        GameManager::Instance() = GameManager();
        SaveData::Instance = SaveData();
        world.AddSystem(std::make_unique<InputSystem>(std::unique_ptr<InputSource>(feed = new testing_support::FrameInput)));
        ui = world.AddSystem(std::make_unique<UiSystem>(world));
        ASSERT_TRUE(world.LoadSceneNow("GamePlay"));
        Frame();
    }
    void TearDown() override {
        world.GetTime().SetTimeScale(1);
        AudioListener::SetPaused(false);
        Application::ClearQuitRequest();
        GameController::AdsCounter2 = 2;
        PlayerPrefs::Store().Open("");
        GameManager::Instance() = GameManager();
        SaveData::Instance = SaveData();
        Log::SetConsole(true);
    }

    void Frame(std::function<void(InputState&)> in = nullptr) {
        feed->next = std::move(in);
        world.Tick(1 / 60.f);
    }
    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60); ++i) Frame();
    }
    // A tap at the centre of the named object, wherever it lies and whatever covers it.
    void Tap(const std::string& name) {
        const Vec2 at = RectOf(name).Center();
        Frame([=](InputState& s) { s.SetTouch(0, at, TouchPhase::Began); });
        Frame([=](InputState& s) { s.SetTouch(0, at, TouchPhase::Ended); });
    }
    void Escape() {
        Frame([](InputState& s) { s.SetKey(Key::Escape, true); });
        Frame([](InputState& s) { s.SetKey(Key::Escape, false); });
    }
    int IndexOf(const std::string& name) const {
        const std::vector<UiElement> layout = UiLayout::Build(world, ui->ScreenSize());
        for (std::size_t i = 0; i < layout.size(); ++i)
            if (layout[i].object->Name() == name) return static_cast<int>(i);
        return -1;
    }
    UiRect RectOf(const std::string& name) const {
        for (const UiElement& e : UiLayout::Build(world, ui->ScreenSize()))
            if (e.object->Name() == name) return e.rect;
        ADD_FAILURE() << name << " is not on screen";
        return {};
    }
    bool Shown(const std::string& name) const {
        const GameObject* o = world.Find(name);
        return o && o->ActiveInHierarchy();
    }

    testing_support::TempDir dir;
    World world;
    testing_support::FrameInput* feed = nullptr;
    UiSystem* ui = nullptr;
};

TEST_F(GamePlayMenu, ThePauseMenuTakesEveryPressWhileItShows) {
    ASSERT_TRUE(Shown("TutorialMessage_1"));
    Tap("PauseButton");
    ASSERT_TRUE(Shown("PauseMenu"));
    EXPECT_EQ(world.GetTime().timeScale, 0);
    EXPECT_EQ(GameController::AdsCounter2, 1);

    // Behind the menu: the pause button (a second pause would show an advert), the
    // tutorial's acknowledgement (it would resume the game), the walk pad.
    const Vec2 pauseAt = RectOf("PauseButton").Center();
    for (const char* behind : {"PauseButton", "TutorialOk_1", "WalkPad_1", "LookPad_1"}) {
        SCOPED_TRACE(behind);
        Tap(behind);
        EXPECT_TRUE(Shown("PauseMenu"));
        EXPECT_EQ(world.GetTime().timeScale, 0);
        EXPECT_TRUE(Shown("TutorialMessage_1"));
        EXPECT_TRUE(ui->IsPointerOverUi(pauseAt));
    }
    EXPECT_EQ(GameController::AdsCounter2, 1);

    // Resumed, the message is there to be acknowledged.
    Tap("ResumeButton");
    EXPECT_FALSE(Shown("PauseMenu"));
    EXPECT_EQ(world.GetTime().timeScale, 1);
    Tap("TutorialOk_1");
    EXPECT_FALSE(Shown("TutorialMessage_1"));
}

TEST_F(GamePlayMenu, EscapeOpensAndClosesThePauseMenu) {
    Escape();
    EXPECT_TRUE(Shown("PauseMenu"));
    EXPECT_EQ(world.GetTime().timeScale, 0);
    EXPECT_TRUE(AudioListener::Paused());
    Escape();
    EXPECT_FALSE(Shown("PauseMenu"));
    EXPECT_EQ(world.GetTime().timeScale, 1);
    EXPECT_FALSE(AudioListener::Paused());
    EXPECT_EQ(GameController::AdsCounter2, 2) << "the same pause and resume as the buttons";
}

TEST_F(GamePlayMenu, QuitAsksFirstAndEscapeThereMeansStay) {
    Escape();
    Tap("PauseQuitButton");
    ASSERT_TRUE(Shown("GameExit"));
    EXPECT_GT(IndexOf("GameExit"), IndexOf("PauseMenu")) << "the question lies over the menu";
    Escape();
    EXPECT_FALSE(Shown("GameExit"));
    EXPECT_TRUE(Shown("PauseMenu")) << "one Escape closes one panel";
    EXPECT_FALSE(Application::QuitRequested());

    Tap("PauseQuitButton");
    Tap("QuitButton");
    EXPECT_TRUE(Application::QuitRequested());
}

TEST_F(GamePlayMenu, DialogsLieAboveTheOnScreenControls) {
    const int pad = IndexOf("WalkPad_1");
    const int pause = IndexOf("PauseButton");
    ASSERT_GE(pad, 0);
    EXPECT_GT(IndexOf("TutorialPanel"), pad);
    EXPECT_GT(IndexOf("TutorialOk_1"), pause);
    // Where the walk pad and the tutorial panel overlap, a press reaches the panel.
    const UiRect a = RectOf("WalkPad_1"), b = RectOf("TutorialPanel");
    const Vec2 overlap{(std::max(a.min.x, b.min.x) + std::min(a.max.x, b.max.x)) / 2,
                       (std::max(a.min.y, b.min.y) + std::min(a.max.y, b.max.y)) / 2};
    ASSERT_TRUE(a.Contains(overlap) && b.Contains(overlap));
    const std::vector<UiElement> layout = UiLayout::Build(world, ui->ScreenSize());
    const auto hit = UiLayout::HitTest(layout, overlap);
    ASSERT_TRUE(hit);
    EXPECT_EQ(layout[*hit].object->Name(), "TutorialPanel");
}

TEST_F(GamePlayMenu, TheFailureDialogTakesTheTutorialMessageAwayForGood) {
    ASSERT_TRUE(Shown("TutorialMessage_1"));
    Tap("TutorialOk_1");
    Seconds(1);
    GameManager::Instance().GameLoose(0);  // lost in the gap before the second message
    Seconds(6);
    ASSERT_TRUE(Shown("LevelFailed"));
    EXPECT_TRUE(Shown("ReasonObject"));
    EXPECT_GT(IndexOf("LevelFailed"), IndexOf("PauseButton"));
    for (const char* message : {"TutorialPanel", "TutorialMessage_1", "TutorialMessage_2", "TutorialMessage_3"})
        EXPECT_FALSE(Shown(message)) << message;
    // The pause button lies under the dialog: neither a press nor Escape pauses behind it.
    Tap("PauseButton");
    Escape();
    EXPECT_FALSE(Shown("PauseMenu"));
    EXPECT_EQ(GameController::AdsCounter2, 2);
}

// A full-screen advert over the level: opaque, and its close button in its own corner,
// clear of the clock, the pause button, the instruction and the controls on any screen.
TEST_F(GamePlayMenu, TheAdvertCoversTheGameAndItsCloseButtonClearsTheHud) {
    Tap("PauseButton");
    Tap("ResumeButton");  // the timer is up, the controls are shown
    ASSERT_TRUE(Shown("Timer"));
    ads::BuildFullScreen(world, ads::ScreenKind::Interstitial, Korvane::HouseAdvert());
    for (Vec2 screen : {Vec2{1920, 1080}, Vec2{1280, 720}, Vec2{1024, 768}, Vec2{2560, 1080}, Vec2{800, 1280}}) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        ui->SetScreenSize(screen);
        const std::vector<UiElement> layout = UiLayout::Build(world, screen);
        const auto backdrop = std::find_if(layout.begin(), layout.end(),
                                           [](const UiElement& e) { return e.object->Name() == "AdBackdrop"; });
        ASSERT_NE(backdrop, layout.end());
        EXPECT_EQ(backdrop->object->GetComponent<Image>()->color.a * backdrop->alpha, 1.0f);
        EXPECT_EQ(backdrop->rect, (UiRect{{0, 0}, screen}));
        for (auto e = layout.begin(); e != backdrop; ++e)
            EXPECT_NE(e->object->Name(), "AdCloseButton") << "everything of the game lies under the backdrop";

        const UiRect close = RectOf("AdCloseButton");
        EXPECT_TRUE(UiRect({0, 0}, screen).Contains(close.min) && UiRect({0, 0}, screen).Contains(close.max));
        for (const char* hud : {"Timer", "PauseButton", "InstructionPanel", "WalkPad_1", "ActionButtons_1"}) {
            const UiRect r = RectOf(hud);
            const bool apart = close.max.x < r.min.x || r.max.x < close.min.x || close.max.y < r.min.y || r.max.y < close.min.y;
            EXPECT_TRUE(apart) << hud;
        }
    }
    // Under the advert the pause button cannot be reached, by a press or by Escape.
    ui->SetScreenSize({1920, 1080});
    Escape();
    EXPECT_FALSE(Shown("PauseMenu"));
}

}  // namespace
