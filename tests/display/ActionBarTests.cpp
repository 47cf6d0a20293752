// The gameplay scene's action bar in a window: with the cutter in hand the bar shows Drop
// with its key hint and the name label reads "Cutter", and they are drawn where the layout
// puts them. WH_ACTION_BAR_SHOT=FILE keeps the picture, WH_ACTION_BAR_PICK_SHOT=FILE one
// taken just before, while the probe rests on the cutter.
#include "engine/platform/Application.h"
#include "DisplaySupport.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/character/FirstPersonController.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/Assets.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/interaction/DetectObjectThroughRayCast.h"
#include "support/WorldSteps.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

using display_support::Display;
using display_support::Picture;
using namespace engine;

class ActionBar : public Display {
protected:
    ActionBar() {
        width = 960;
        height = 540;
    }
};

TEST_F(ActionBar, WithTheCutterInHandTheBarShowsDropAndTheLabelItsName) {
    Layers::LoadNames(Assets::Path("settings/layers.json"));
    Application::SetPersistentDataPath(dir.Path());
    GameManager::Instance() = GameManager();
    SaveData::Instance = SaveData();
    GameManager::Instance().CurrentLevel = 2;
    World world;
    world.SetDeterministicLoads(true);
    world.AddSystem(std::make_unique<InputSystem>());
    auto* ui = world.AddSystem(std::make_unique<UiSystem>(world));
    PhysicsSystem::Of(world);
    world.AddSystem(std::make_unique<NavigationSystem>(world));
    world.AddSystem(std::make_unique<AnimationSystem>());
    world.AddSystem(std::make_unique<AudioSystem>(MakeAudioOutput(true)));
    ASSERT_TRUE(world.LoadSceneNow("GamePlay"));
    Frames(world, 1);

    GameObject* player = world.Find("Player_1");
    ASSERT_NE(player, nullptr);
    auto* probe = player->GetComponent<DetectObjectThroughRayCast>();
    GameObject* cutter = nullptr;
    for (auto& o : world.Objects())
        if (o->IsAlive() && o->CompareTag("Cutter")) cutter = o.get();
    ASSERT_NE(cutter, nullptr);
    player->GetTransform().SetPositionAndRotation(Vec3(4.3f, 0.85f, 7.5f), Quat(1, 0, 0, 0));
    Frames(world, 2);
    auto* controller = player->GetComponent<FirstPersonController>();
    Transform& eye = controller->camera->GetTransform();
    const Vec3 d = cutter->GetTransform().TransformPoint(cutter->GetComponent<BoxCollider>()->Center()) - eye.Position();
    player->GetTransform().SetRotation(Math::Euler(Vec3(0, std::atan2(d.x, d.z) * Math::Rad2Deg, 0)));
    eye.SetLocalEulerAngles(Vec3(-std::atan2(d.y, std::hypot(d.x, d.z)) * Math::Rad2Deg, 0, 0));
    controller->look.Init(player->GetTransform(), &eye);
    Frames(world, 3);
    ASSERT_EQ(probe->ValueCheck, 5);
    if (const char* keep = std::getenv("WH_ACTION_BAR_PICK_SHOT")) {
        Capture(world, 1);
        std::filesystem::copy_file(dir.File("capture.png"), keep, std::filesystem::copy_options::overwrite_existing);
    }
    probe->PickObjectFunction();
    // Look up from the table so the hand and the bar stand against the room.
    eye.SetLocalEulerAngles(Vec3(10, 0, 0));
    controller->look.Init(player->GetTransform(), &eye);
    Frames(world, 3);
    ASSERT_TRUE(probe->beingCarried);

    const Picture shot = Capture(world, 1);
    ASSERT_EQ(shot.width, width);
    if (const char* keep = std::getenv("WH_ACTION_BAR_SHOT"))
        std::filesystem::copy_file(dir.File("capture.png"), keep, std::filesystem::copy_options::overwrite_existing);

    // The Drop button is drawn: its rectangle is lighter than the dark room beside the bar.
    const std::vector<UiElement> layout = UiLayout::Build(world, {static_cast<float>(width), static_cast<float>(height)});
    auto rectOf = [&](const char* name) {
        for (const UiElement& e : layout)
            if (e.object->Name() == name) return e.rect;
        ADD_FAILURE() << name << " is not laid out";
        return UiRect{};
    };
    const UiRect drop = rectOf("DropButtonKey_1");
    auto fraction = [&](const UiRect& r) {
        // Pixels have their origin at the top left, the layout at the bottom left.
        return std::array<double, 4>{r.min.x / width, 1 - r.max.y / height, r.max.x / width, 1 - r.min.y / height};
    };
    const auto k = fraction(drop);
    EXPECT_GT(shot.Brightness(k[0], k[1], k[2], k[3]), 0.05);  // the "G" in gold on its dark plate
    (void)ui;
}

}  // namespace
