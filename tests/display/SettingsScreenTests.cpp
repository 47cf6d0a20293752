// The settings screen over the gameplay scene, its brightness picture, and a caption in play.
// WH_DISPLAY_SHOTS=DIR keeps the pictures for a look.
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Screen.h"
#include "engine/scene/Assets.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/frontend/GameTutorial.h"
#include "game/settings/SettingsScreen.h"

#include "DisplaySupport.h"

#include <cstdlib>

namespace {

using display_support::Display;
using display_support::Picture;
using namespace engine;

// Each test gets a freshly loaded GamePlay scene, with the systems added before the load.
// GameManager and SaveData are shared by the whole process, so SetUp assigns new values to them,
// or one test's progress would carry over into the next.
class SettingsScreens : public Display {
protected:
    SettingsScreens() {
        width = 1280;
        height = 720;
    }
    void SetUp() override {
        Display::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the rest would run after a failed start.
        if (HasFatalFailure()) return;
        Layers::LoadNames(Assets::Path("settings/layers.json"));
        ASSERT_TRUE(Application::SetPersistentDataPath(dir.Path()));
        PlayerPrefs::Store().Open(dir.File("prefs.json"));
        GameManager::Instance() = GameManager();
        SaveData::Instance = SaveData();
        SaveData::Instance.Modes = "Normal";  // Hagwen walks
        SaveLoad::SaveProgress();
        world.AddSystem(std::make_unique<InputSystem>());
        world.AddSystem(std::make_unique<UiSystem>(world));
        PhysicsSystem::Of(world);
        world.AddSystem(std::make_unique<NavigationSystem>(world));
        world.AddSystem(std::make_unique<AnimationSystem>());
        world.AddSystem(std::make_unique<AudioSystem>(MakeAudioOutput(true)));
        ASSERT_TRUE(world.LoadSceneNow("GamePlay"));
        screen = world.FindObjectOfType<SettingsScreen>();
        ASSERT_NE(screen, nullptr);
        // Can be set only after the load, since the screen object comes out of the scene.
        screen->settingsPath = dir.File("config/settings.json");
    }
    // Puts back what outlives the world. The brightness test leaves the gamma at 1.5, which would
    // brighten the pictures of later tests.
    void TearDown() override {
        DisplayGamma::Set(1);
        PlayerPrefs::Store().Open("");
        GameManager::Instance() = GameManager();
        Display::TearDown();
    }
    // The copy is made right after the capture, under the caller's name without its extension,
    // because capture.png is one fixed file name for all shots.
    Picture Shot(const char* name) {
        Picture picture = Capture(world, 1);
        if (const char* keep = std::getenv("WH_DISPLAY_SHOTS"))
            Files::WriteAtomic(std::string(keep) + "/" + name + ".png", *Files::ReadAll(dir.File("capture.png")));
        return picture;
    }
    void PastTheTutorial() {
        for (GameTutorial* tutorial : world.FindObjectsOfType<GameTutorial>()) tutorial->CloseMessages();
    }

    World world;
    SettingsScreen* screen = nullptr;
};

TEST_F(SettingsScreens, TheScreenCoversThePlayAndItsBrightnessMarksFollowTheSetting) {
    Frames(world, 3);
    PastTheTutorial();
    screen->Open();
    Frames(world, 2);
    // Brightness takes left, top, right and bottom as fractions of the picture, with 0 at the top:
    // the caption's band below, at 0.84 to 0.87, is low on the screen.
    const Picture dim = Shot("SettingsScreen");
    // The panel darkens the whole picture; the value column and the key column carry text.
    EXPECT_LT(dim.Brightness(0.3, 0.3, 0.7, 0.5), 0.2);
    EXPECT_GT(dim.Brightness(0.37, 0.1, 0.42, 0.8), dim.Brightness(0.55, 0.72, 0.62, 0.8));

    // Brightness up five steps: the middle mark (a little above black) shows more.
    const double markBefore = dim.Brightness(0.275, 0.87, 0.305, 0.91);
    // Step numbers come in pairs, setting * 2 and setting * 2 + 1, and the odd one steps upward.
    // Five of them end at a gamma of 1.5, which is 0.1 a step counted from 1.
    for (int i = 0; i < 5; ++i) screen->Step(SettingsScreen::Brightness * 2 + 1);
    Frames(world, 1);
    const Picture bright = Shot("BrightnessPicture");
    EXPECT_GT(bright.Brightness(0.275, 0.87, 0.305, 0.91), markBefore + 0.02);
    EXPECT_FLOAT_EQ(DisplayGamma::Get(), 1.5f);
}

TEST_F(SettingsScreens, ACaptionShowsAtTheBottomWhileHagwenWalks) {
    Frames(world, 3);
    PastTheTutorial();
    screen->Step(SettingsScreen::Captions * 2 + 1);
    ASSERT_TRUE(screen->Current().captions);
    GameObject* hagwen = world.Find("Hagwen");
    ASSERT_NE(hagwen, nullptr);
    auto* steps = hagwen->GetComponent<AudioSource>();
    ASSERT_NE(steps, nullptr);
    // Looped so that the footsteps are still sounding when the picture is taken, however short the
    // clip is.
    steps->loop = true;
    // Taken with captions already on but before Play, so the setting itself cannot account for the
    // difference between the two pictures.
    const Picture quiet = Shot("NoCaption");
    steps->Play();
    Frames(world, 2);
    auto* audio = AudioSystem::Of(world);
    // Checked before the picture, so a caption the audio system never raised is told apart from
    // one that was raised but not drawn.
    ASSERT_FALSE(audio->Captions().empty());
    const Picture shot = Shot("CaptionInPlay");
    GameObject* line = world.Find("CaptionLine");
    ASSERT_NE(line, nullptr);
    EXPECT_NE(line->GetComponent<Text>()->text.find("[footsteps]"), std::string::npos);
    // The caption's dark band low in the middle, over the torch-lit door.
    EXPECT_LT(shot.Brightness(0.4, 0.84, 0.44, 0.87), quiet.Brightness(0.4, 0.84, 0.44, 0.87) - 0.1);
}

}  // namespace
