// The films' components on small worlds made in code: the director's half turn, the timers
// that hand a scene over, the ending car's wait and per-frame step, and the third shot's
// walk that ends the opening.
#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "game/GameTypes.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/cutscenes/AnimationScript.h"
#include "game/cutscenes/EndGameCarScript.h"
#include "game/cutscenes/StartGameCameraScript.h"
#include "game/cutscenes/ThirdCharacterAIScript.h"
#include "game/cutscenes/ThirdPanelOn.h"
#include "support/TempDir.h"
#include "support/WorldSteps.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// Components are wired by hand and driven by ticks, and trigger callbacks are called directly, so
// no scene file or physics contact is needed. SaveData is a static object and is reset on both
// sides of each test.
class CutsceneComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        game::RegisterGameTypes();
        // Saves go to this test's temporary folder, so the third shot can write and reload
        // progress without touching a real save.
        Application::SetPersistentDataPath(dir.Path());
        SaveData::Instance = SaveData();
    }
    void TearDown() override {
        SaveData::Instance = SaveData();
        Log::SetConsole(true);
    }
    // The active flag is set before the caller adds any component.
    GameObject* Make(const std::string& name, bool active = true) {
        GameObject* o = world.CreateObject(name);
        o->SetActive(active);
        return o;
    }
    float YawOf(const GameObject& o) const {
        const Vec3 f = o.GetTransform().Forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }

    // Declared before the world so that it is destroyed after it: members go in reverse order, and
    // the folder outlasts the components that may write to it.
    testing_support::TempDir dir;
    World world;
};

TEST_F(CutsceneComponentTest, TheHalfTurnIsExactly180DegreesIn30FramesAtAnyFrameRate) {
    for (const float dt : {1.0f / 30, 1.0f / 60, 1.0f / 144}) {
        SCOPED_TRACE(dt);
        // A separate world for each frame rate, so no timer or pose carries over from the previous
        // pass.
        World w;
        GameObject* character = w.CreateObject("Character");
        // Starts at 30 degrees, not 0, so the turn has to be added to his present heading and
        // cannot simply set a fixed one.
        character->GetTransform().SetEulerAngles(Vec3(0, 30, 0));
        GameObject* fade = w.CreateObject("FirstFadeEnd");
        fade->SetActive(false);
        auto* director = w.CreateObject("Director")->AddComponent<AnimationScript>();
        director->Character = character;
        director->FirstFadeEnd = fade;
        w.Tick(dt);
        const Quat before = character->GetTransform().Rotation();
        director->CharacterRotateFunction();  // as the clip's event calls it, inside a frame
        // The call itself makes the first turn and these 29 frames make the rest: 30 * 6 = 180.
        // The count is in frames, so the turn takes about 1 s at 30 frames a second and about 0.2
        // s at 144.
        for (int frame = 1; frame < 30; ++frame) w.Tick(dt);
        // The angle between the two rotations, which leaves the starting heading out of the
        // result.
        const float almost = glm::degrees(glm::angle(glm::inverse(before) * character->GetTransform().Rotation()));
        EXPECT_NEAR(almost, 180.0f, 0.01f) << "30 turns of 6 degrees, the first one at once";
        // Extra time after the last turn, in which a turn that failed to stop would show as a
        // different angle.
        testing_support::RunFor(w, 0.5, dt);
        const Quat after = character->GetTransform().Rotation();
        EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(before) * after)), 180.0f, 0.01f);
        EXPECT_NEAR(std::abs(glm::dot(after * Math::Up, Math::Up)), 1.0f, 1e-5f) << "about his own vertical axis";
        EXPECT_FALSE(fade->ActiveSelf());
        // Brings the time since the turn from 0.5 to 1.1 s, so the two fade checks lie on either
        // side of the one-second delay.
        testing_support::RunFor(w, 0.6, dt);
        EXPECT_TRUE(fade->ActiveSelf()) << "a second after the turn";
    }
}

TEST_F(CutsceneComponentTest, TheTimersHandTheSceneOverAtTheirMoment) {
    GameObject* intro = Make("IntroCamera");
    GameObject* player = Make("Player", false);
    GameObject* controls = Make("Canvas", false);
    auto* camera = Make("StartCamera")->AddComponent<StartGameCameraScript>();
    camera->Camera = intro;
    camera->Player = player;
    camera->Canvas = controls;
    GameObject* panel = Make("ThirdPanel", false);
    // The timer sits on an object of its own because the panel starts inactive. When it fires, it
    // shows the panel and switches this holder off.
    GameObject* holder = Make("PanelTimer");
    holder->AddComponent<ThirdPanelOn>()->ThirdPanel = panel;
    struct Moment {
        double at;
        bool panelShown, playerShown;
    };
    // Pairs of moments 0.1 s either side of 5 s and 11 s, which is two frames of 0.05 and leaves
    // room for rounding in the summed time.
    const Moment moments[] = {{4.9, false, false}, {5.1, true, false}, {10.9, true, false}, {11.1, true, true}};
    double now = 0;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.at);
        // The table holds absolute times, so only the part since the previous row is run.
        testing_support::RunFor(world, m.at - now, 0.05f);
        now = m.at;
        EXPECT_EQ(panel->ActiveSelf(), m.panelShown);
        EXPECT_EQ(holder->ActiveSelf(), !m.panelShown);
        EXPECT_EQ(player->ActiveSelf(), m.playerShown);
        EXPECT_EQ(controls->ActiveSelf(), m.playerShown);
        EXPECT_EQ(intro->ActiveSelf(), !m.playerShown);
    }
    // The lookup also finds inactive objects, so null means that the holder was destroyed and not
    // merely hidden.
    EXPECT_EQ(testing_support::Named(world, "StartCamera"), nullptr) << "the intro camera's holder is gone";
}

TEST_F(CutsceneComponentTest, TheEndingCarWaitsHalfASecondThenStepsAFixedDistanceEveryFrame) {
    for (const float dt : {1.0f / 30, 1.0f / 120}) {
        SCOPED_TRACE(dt);
        World w;
        GameObject* car = w.CreateObject("Car");
        car->GetTransform().SetEulerAngles(Vec3(0, 90, 0));  // its own forward is +x
        auto* script = car->AddComponent<EndGameCarScript>();
        script->z = 0.05f;
        w.Tick(dt);
        // With the first tick this makes at most 0.45 + 0.033 = 0.483 s, still inside the
        // half-second wait at both frame rates.
        testing_support::RunFor(w, 0.45, dt);
        EXPECT_NEAR(car->GetTransform().Position().x, 0, 1e-6f);
        testing_support::RunFor(w, 0.1, dt);  // the wait is over
        // How many steps were taken since the wait ended depends on the frame rate, so the
        // distance is measured from here and not from the origin.
        const float x0 = car->GetTransform().Position().x;
        for (int i = 0; i < 20; ++i) w.Tick(dt);
        // Twenty frames at 0.05 give 1 unit at both rates, although they last four times as long
        // at 30 frames a second as at 120.
        EXPECT_NEAR(car->GetTransform().Position().x - x0, 20 * 0.05f, 1e-4f) << "per frame, whatever the frame time";
        EXPECT_NEAR(car->GetTransform().Position().z, 0, 1e-4f);
    }
}

TEST_F(CutsceneComponentTest, TheEndGameVolumeChangesTheCarsPoseButNotItsStep) {
    GameObject* car = Make("Car");
    auto* animator = car->AddComponent<Animator>();
    animator->parameters = {{"Move", false}, {"EndGame", false}};
    auto* script = car->AddComponent<EndGameCarScript>();
    script->z = 0.05f;
    script->EndGameAnimation = animator;
    GameObject* volume = Make("Volume");
    auto* box = volume->AddComponent<BoxCollider>();
    GameObject* other = Make("Other");
    auto* otherBox = other->AddComponent<BoxCollider>();
    // Runs past the half-second wait, after which the script has set Move. The trigger checks need
    // that pose as their starting point.
    testing_support::RunFor(world, 0.6, 0.05f);
    EXPECT_TRUE(animator->GetBool("Move"));
    EXPECT_FALSE(animator->GetBool("EndGame"));
    script->OnTriggerEnter(*otherBox);  // untagged: nothing
    EXPECT_TRUE(animator->GetBool("Move"));
    // The same kind of box now carries the tag, so the tag alone makes the difference between the
    // two calls.
    volume->SetTag("EndGame");
    script->OnTriggerEnter(*box);
    EXPECT_FALSE(animator->GetBool("Move"));
    EXPECT_TRUE(animator->GetBool("EndGame"));
    // The car is not rotated here, so its forward step shows on z. One more frame must still move
    // it by the full step after the pose has changed.
    const float z0 = car->GetTransform().Position().z;
    world.Tick(0.05f);
    EXPECT_NEAR(car->GetTransform().Position().z - z0, 0.05f, 1e-5f);
}

TEST_F(CutsceneComponentTest, TheThirdShotEndsTheOpeningSixSecondsAfterTheDoorShuts) {
    GameObject* door = Make("Door");
    auto* doorAnim = door->AddComponent<Animator>();
    doorAnim->parameters = {{"DoorOpen", false}, {"DoorClose", false}};
    GameObject* fade = Make("EndSceneFade", false);
    GameObject* inside = Make("Inside");
    // The script recognises the spot inside the door by this tag; entering it shuts the door and
    // starts the ending.
    inside->SetTag("WayPoint3");
    auto* volume = inside->AddComponent<BoxCollider>();
    GameObject* character = Make("ThirdCharacter");
    auto* script = character->AddComponent<ThirdCharacterAIScript>();
    script->DoorAnim = doorAnim;
    script->EndSceneFade = fade;
    world.Tick(0.05f);
    EXPECT_TRUE(SaveData::Instance.ModeSelected);

    script->OnTriggerEnter(*volume);
    EXPECT_TRUE(doorAnim->GetBool("DoorClose"));
    // The live object is replaced before loading, so the flag checked next is not the one the
    // script left in memory.
    SaveData::Instance = SaveData();
    SaveLoad::LoadProgress();
    EXPECT_FALSE(SaveData::Instance.ModeSelected) << "saved at once, before the waits";
    // The waits add up from the moment the door shuts: 3.9 and 4.1 s lie either side of the fade
    // at 4 s, then 5.9 and 6.1 s either side of the scene change at 6 s.
    testing_support::RunFor(world, 3.9, 0.05f);
    EXPECT_FALSE(fade->ActiveSelf());
    testing_support::RunFor(world, 0.2, 0.05f);
    EXPECT_TRUE(fade->ActiveSelf());
    testing_support::RunFor(world, 1.8, 0.05f);
    EXPECT_NE(world.SceneBuildIndex(), 2);
    testing_support::RunFor(world, 0.2, 0.05f);
    EXPECT_EQ(world.SceneBuildIndex(), 2);
}

TEST_F(CutsceneComponentTest, AThirdShotGoalIndexOutsideItsListLeavesHimStanding) {
    GameObject* character = Make("ThirdCharacter");
    auto* script = character->AddComponent<ThirdCharacterAIScript>();
    script->Target = {Make("Goal")};
    world.Tick(0.05f);
    // Index 1 equals the list's size, the first value out of range. The next frame must neither
    // read past the end nor move him.
    script->NextPathSetFunction();  // index 1 of a list of one
    world.Tick(0.05f);
    EXPECT_EQ(character->GetTransform().Position(), Vec3(0));
}

}  // namespace
