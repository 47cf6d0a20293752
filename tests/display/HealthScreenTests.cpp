// The player's health on screen in the gameplay scene: the bar on the HUD, the catch cut to
// the catcher's face behind the death screen's red, and the retry screen after it.
// WH_DISPLAY_SHOTS=DIR keeps the pictures for a look.
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/frontend/GameTutorial.h"
#include "game/player/PlayerHealthScript.h"

#include "DisplaySupport.h"

#include <cstdlib>

namespace {

using display_support::Display;
using display_support::Picture;
using namespace engine;

// Mean red and green, 0..1, of a rectangle given in fractions of the picture (y down).
struct Tint {
    double red = 0, green = 0;
};
Tint TintOf(const Picture& p, double x0, double y0, double x1, double y1) {
    Tint t;
    int count = 0;
    for (int y = static_cast<int>(y0 * p.height); y < static_cast<int>(y1 * p.height); ++y)
        for (int x = static_cast<int>(x0 * p.width); x < static_cast<int>(x1 * p.width); ++x, ++count) {
            t.red += p.At(x, y)[0] / 255.0;
            t.green += p.At(x, y)[1] / 255.0;
        }
    if (count) {
        t.red /= count;
        t.green /= count;
    }
    return t;
}

class HealthScreens : public Display {
protected:
    HealthScreens() {
        width = 640;
        height = 360;
    }
    void SetUp() override {
        Display::SetUp();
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
    }
    void TearDown() override {
        PlayerHealthScript::HagwenBool = false;
        PlayerHealthScript::GrandpaBool = false;
        PlayerPrefs::Store().Open("");
        GameManager::Instance() = GameManager();
        Display::TearDown();
    }

    Picture Shot(const char* name) {
        Picture picture = Capture(world, 1);
        if (const char* keep = std::getenv("WH_DISPLAY_SHOTS"))
            Files::WriteAtomic(std::string(keep) + "/" + name + ".png", *Files::ReadAll(dir.File("capture.png")));
        return picture;
    }

    // A body and a face for the close-up to find, whatever model the enemy wears.
    void GiveFace(GameObject& enemy) {
        GameObject* head = world.CreateObject("StandInHead", &enemy.GetTransform());
        head->GetTransform().SetLocalPosition(Vec3(0, 1.65f, 0));
        head->GetTransform().SetLocalScale(Vec3(0.24f, 0.3f, 0.26f));
        head->AddComponent<MeshRenderer>()->mesh = PrimitiveType::Sphere;
        GameObject* face = world.CreateObject("Face", &enemy.GetTransform());
        face->GetTransform().SetLocalPosition(Vec3(0, 1.65f, 0.1f));
    }

    World world;
};

TEST_F(HealthScreens, TheCatchCutsToTheFaceBehindTheRedThenTheRetryScreenShows) {
    Frames(world, 3);
    GameObject* player = world.Find("Player_1");
    GameObject* hagwen = world.Find("Hagwen");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(hagwen, nullptr);
    ASSERT_TRUE(hagwen->ActiveInHierarchy());
    auto* health = player->GetComponent<PlayerHealthScript>();
    ASSERT_NE(health, nullptr);

    // The full bar, green, under the pause button.
    const Picture playing = Shot("HealthHud");
    const Tint bar = TintOf(playing, 0.05, 0.136, 0.2, 0.148);
    EXPECT_GT(bar.green, 0.6);
    EXPECT_LT(bar.red, 0.3);

    // Past the tutorial, as a catch comes in play.
    for (GameTutorial* tutorial : world.FindObjectsOfType<GameTutorial>()) tutorial->CloseMessages();
    GiveFace(*hagwen);
    player->GetTransform().SetPosition(hagwen->GetTransform().Position() + hagwen->GetTransform().Forward() * 1.2f);
    health->EnemyAttackHealthDecrease();
    Frames(world, 10);
    const Picture caught = Shot("Caught");
    // Red closes in from the edges; the lit face fills the middle.
    const Tint corner = TintOf(caught, 0, 0.6, 0.1, 1);
    EXPECT_GT(corner.red, 2 * corner.green + 0.05);
    EXPECT_GT(caught.Brightness(0.4, 0.35, 0.6, 0.65), caught.Brightness(0, 0.6, 0.1, 1));

    Frames(world, 5 * 60);
    ASSERT_TRUE(health->RetryPanel->ActiveSelf());
    const Picture retry = Shot("Retry");
    // The title in red over the dark backdrop, the two buttons below it.
    const Tint title = TintOf(retry, 0.42, 0.26, 0.58, 0.36);
    EXPECT_GT(title.red, title.green + 0.05);
    const Tint button = TintOf(retry, 0.25, 0.66, 0.4, 0.74);
    EXPECT_GT(button.red, button.green);
    EXPECT_GT(button.red, 0.2);
}

// A drink brings the bottle up before the player's eyes, and it goes again at the gulp.
TEST_F(HealthScreens, ADrinkRaisesTheBottleToThePlayersMouth) {
    Frames(world, 3);
    for (GameTutorial* tutorial : world.FindObjectsOfType<GameTutorial>()) tutorial->CloseMessages();
    GameObject* player = world.Find("Player_1");
    ASSERT_NE(player, nullptr);
    auto* health = player->GetComponent<PlayerHealthScript>();
    ASSERT_NE(health, nullptr);
    Transform* bottlePlace = player->GetTransform().Find("PlayerCamera_1/DrinkHands_1/Bottle");
    ASSERT_NE(bottlePlace, nullptr);
    GameObject* bottle = &bottlePlace->GetGameObject();
    const Picture before = Shot("BeforeDrink");
    health->PlayerDrinkFunction();
    Frames(world, 40);
    EXPECT_TRUE(bottle->ActiveSelf());
    const Picture drinking = Shot("Drinking");
    // The bottle stands in the lower middle of the view, where the room was.
    double changed = 0;
    int count = 0;
    for (int y = drinking.height / 2; y < drinking.height; ++y)
        for (int x = drinking.width / 3; x < 2 * drinking.width / 3; ++x, ++count)
            changed += std::abs(drinking.At(x, y)[0] - before.At(x, y)[0]) > 24 ? 1 : 0;
    EXPECT_GT(changed / count, 0.05);
    Frames(world, 70);
    EXPECT_FALSE(bottle->ActiveSelf());
}

}  // namespace
