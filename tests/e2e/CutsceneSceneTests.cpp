// The cut-scene scene "modeling_house 2" as shipped, with the systems the runner gives it:
// its start check shows the film the save record asks for; the opening plays its steps in
// order and opens the gameplay scene (also from the real executable, headless); the skip
// starts the run at once; both endings play out to their end panel, which ends the run.
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavMeshPath.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/scene/Assets.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "support/TempDir.h"
#include "support/WorldSteps.h"

#include "RunSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace engine;

namespace {

// Moments in these tests fall on multiples of this step, so the 0.05 s tolerance used further down
// is three ticks.
constexpr float kStep = 1.0f / 60;

// What the save file on disk says, read afresh.
SaveData OnDisk() {
    // Clearing the record first means a value left in memory can't pass for a saved one. The cost
    // is that the live record is replaced, so a scene still running goes on with what the file
    // holds.
    SaveData::Instance = SaveData();
    SaveLoad::LoadProgress();
    return SaveData::Instance;
}

// The cut-scene scene opened on a save file holding `record`, as the game opens it: the
// record in memory is a default one until the scene's own components load the file.
class FilmWorld {
public:
    // The data path is pointed at the temporary directory before anything is saved, and the scene
    // is loaded last, once types, layer names, save file and systems are in place.
    explicit FilmWorld(const SaveData& record) {
        game::RegisterGameTypes();
        Layers::LoadNames(Assets::Path("settings/layers.json"));
        Log::SetConsole(false);
        Application::SetPersistentDataPath(dir.Path());
        GameManager::Instance() = GameManager();
        // The record passes through memory only to reach the file. It is wiped again two lines
        // below, so the scene can learn of it only by loading.
        SaveData::Instance = record;
        SaveLoad::SaveProgress();
        SaveData::Instance = SaveData();
        // Halfway is neither of the volumes the start check is expected to set, 0 or 1, so a check
        // that does nothing can't pass by luck.
        AudioListener::SetVolume(0.5f);
        world.SetDeterministicLoads(true);
        world.AddSystem(std::make_unique<InputSystem>(nullptr));
        world.AddSystem(std::make_unique<UiSystem>(world));
        PhysicsSystem::Of(world);
        // The world owns the system; this plain pointer is good only while the world lives.
        nav = world.AddSystem(std::make_unique<NavigationSystem>(world));
        world.AddSystem(std::make_unique<AnimationSystem>());
        world.AddSystem(std::make_unique<AudioSystem>(MakeAudioOutput(true)));
        // The result is kept because a gtest ASSERT can't be used in a constructor; each test
        // asserts it before going on.
        loaded = world.LoadSceneNow("modeling_house 2");
    }
    // The record, the manager, the volume and the console switch are global and outlive the world,
    // so they are put back for the next test.
    ~FilmWorld() {
        SaveData::Instance = SaveData();
        GameManager::Instance() = GameManager();
        AudioListener::SetVolume(1);
        Log::SetConsole(true);
    }

    GameObject* Named(const std::string& name) const { return testing_support::Named(world, name); }
    bool Shown(const std::string& name) const {
        GameObject* o = Named(name);
        // Without this check a misspelt or removed object would count as hidden, and every
        // expectation that something is not shown would pass.
        EXPECT_NE(o, nullptr) << name;
        return o && o->ActiveInHierarchy();
    }
    std::string State(const std::string& name) const {
        GameObject* o = Named(name);
        Animator* a = o ? o->GetComponent<Animator>() : nullptr;
        // A missing object or animator gives a text that matches no expected state, so the
        // comparison fails with a readable value instead of a crash.
        return a ? a->CurrentStateName() : "(no animator)";
    }
    void Run(float seconds) { testing_support::RunFor(world, seconds, kStep); }

    // Declared before the world so that it is destroyed after it: the directory is still there
    // while the world shuts down.
    testing_support::TempDir dir;
    World world;
    NavigationSystem* nav = nullptr;
    bool loaded = false;
};

SaveData Record(bool modeSelected, bool carEnd, bool sound = true) {
    SaveData r;
    r.ModeSelected = modeSelected;
    r.CarEndTrue = carEnd;
    r.SoundCheck = sound;
    return r;
}

TEST(CutsceneScene, TheStartCheckShowsTheFilmTheSaveRecordAsksFor) {
    struct Case {
        const char* name;
        SaveData record;
        bool opening, car, onFoot;
        float volume;
    };
    // ModeSelected decides first: the first row has CarEndTrue set as well and still expects the
    // opening. Only when ModeSelected is false does CarEndTrue choose between the two endings.
    const Case cases[] = {
        {"no run in progress: the opening", Record(true, true), true, false, false, 1},
        {"no run in progress, muted", Record(true, false, false), true, false, false, 0},
        {"after the escape through the door: on foot", Record(false, false), false, false, true, 1},
        {"after the escape by car: the car", Record(false, true), false, true, false, 1},
        {"after the car escape, muted", Record(false, true, false), false, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilmWorld film(c.record);
        ASSERT_TRUE(film.loaded);
        EXPECT_EQ(film.world.SceneBuildIndex(), 3);
        film.world.Tick(kStep);
        for (const char* name : {"SkipButton", "StartThings", "StartDoor", "Character"})
            EXPECT_EQ(film.Shown(name), c.opening) << name;
        for (const char* name : {"EndThings", "EndCamera", "EndDoor"}) EXPECT_EQ(film.Shown(name), !c.opening) << name;
        EXPECT_EQ(film.Shown("CarENDGame"), c.car);
        EXPECT_EQ(film.Shown("PlayerEndGame"), c.onFoot);
        // the shots after the first wait for their moment
        for (const char* name : {"SecondCharacter", "ThirdCharacter", "SecondCamera", "ThirdCamera", "OhNoText"})
            EXPECT_FALSE(film.Shown(name)) << name;
        EXPECT_EQ(AudioListener::Volume(), c.volume);
        EXPECT_EQ(SaveData::Instance.ModeSelected, c.record.ModeSelected);  // the file was read
    }
}

TEST(CutsceneScene, TheFilmsWaysAreOpenOnTheNavigationMesh) {
    FilmWorld film(Record(true, true));
    ASSERT_TRUE(film.loaded);
    ASSERT_NE(film.nav, nullptr);
    struct Way {
        const char* name;
        const char* from;
        const char* to;
    };
    // DoorStepGoal ends the third way and starts the fourth, so together they cover the walk from
    // the path into the hall.
    const Way ways[] = {
        {"along the pavement and in at the gate", "Character", "CharacterGoal"},
        {"up the garden path", "SecondCharacter", "SecondCharacterGoal"},
        {"to the front door", "ThirdCharacter", "DoorStepGoal"},
        {"through the doorway into the hall", "DoorStepGoal", "HallGoal"},
        {"out of the hall, down the path and out at the gate", "PlayerEndGame", "RunGoal"},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        NavMeshPath path;
        // Named finds hidden objects too, so the ends of later shots, and of the ending on foot,
        // can be measured without playing up to them.
        EXPECT_TRUE(film.nav->CalculatePath(film.Named(way.from)->GetTransform().Position(),
                                            film.Named(way.to)->GetTransform().Position(), path));
    }
}

TEST(CutsceneScene, TheOpeningPlaysItsStepsInOrderAndOpensTheGamePlayScene) {
    FilmWorld film(Record(true, true));
    ASSERT_TRUE(film.loaded);
    // The moment (game time) each step was first seen.
    struct Step {
        const char* name;
        std::function<bool()> seen;
        // Empty until the step is first seen, then never overwritten, so a state that comes back
        // later doesn't move the time.
        std::optional<double> at;
    };
    bool savedAtDoorClose = true;
    // The order of this list is the order checked below. Walking in counts only while the door is
    // Opening, so his walk up to the door is not taken for it.
    std::vector<Step> steps = {
        {"caption", [&] { return film.Shown("OhNoText"); }, {}},
        {"gate shuts", [&] { return film.State("HouseFront") == "Closing"; }, {}},
        {"steps back", [&] { return film.State("Character") == "BackStep"; }, {}},
        {"shot 1 fades out", [&] { return film.Shown("FirstFadeEnd"); }, {}},
        {"shot 2", [&] { return film.Shown("SecondCharacter") && film.Shown("SecondCamera"); }, {}},
        {"shot 2: he stops on the path", [&] { return film.State("SecondCharacter") == "Idle"; }, {}},
        {"between shots", [&] { return film.Shown("ThirdFadePanel"); }, {}},
        {"shot 3", [&] { return film.Shown("ThirdCharacter") && !film.Shown("SecondCharacter"); }, {}},
        {"door opens", [&] { return film.State("StartDoor") == "Opening"; }, {}},
        {"he walks in", [&] { return film.State("ThirdCharacter") == "Walk" && film.State("StartDoor") == "Opening"; }, {}},
        {"door shuts", [&] { return film.State("StartDoor") == "Closing"; }, {}},
        {"closing fade", [&] { return film.Shown("FifthFadePanel"); }, {}},
        {"final fade", [&] { return film.Shown("EndSceneFade"); }, {}},
    };
    double doorShut = -1, sceneChanged = -1;
    // The limit of 60 game seconds ends the loop when the film hangs; the scene check after it
    // then reports the failure.
    while (film.world.SceneBuildIndex() == 3 && film.world.GetTime().gameTime < 60) {
        // Read before the tick, so each time is the start of the tick that showed the step. The
        // shift is the same for all and cancels out in the differences.
        const double now = film.world.GetTime().gameTime;
        film.world.Tick(kStep);
        // A step already seen is not asked again. That matters in the tick that changes the scene,
        // when the film's objects can no longer be looked up.
        for (Step& s : steps)
            if (!s.at && s.seen()) {
                s.at = now;
                if (std::string(s.name) == "door shuts") {
                    doorShut = now;
                    // The file started with ModeSelected true, so false here must have been
                    // written by the film, no later than this tick.
                    savedAtDoorClose = !OnDisk().ModeSelected;
                }
            }
        if (film.world.SceneBuildIndex() != 3) sceneChanged = now;
    }
    ASSERT_EQ(film.world.SceneBuildIndex(), 2) << "the opening did not reach the gameplay scene";
    EXPECT_EQ(film.world.SceneName(), "GamePlay");
    double previous = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(s.at.has_value());
        // Equal times are allowed, since two steps may first be seen in the same tick.
        EXPECT_GE(*s.at, previous);
        previous = *s.at;
    }
    EXPECT_TRUE(savedAtDoorClose) << "the run is marked as begun as the door shuts";
    // With the door shutting at 20 s, say, the final fade is due at 24 s and the gameplay scene at
    // 26 s.
    EXPECT_NEAR(*steps.back().at - doorShut, 4.0, 0.05);
    EXPECT_NEAR(sceneChanged - doorShut, 6.0, 0.05);
    EXPECT_FALSE(OnDisk().ModeSelected);
}

TEST(CutsceneScene, TheSkipButtonStartsTheRunAndOpensTheGamePlayScene) {
    FilmWorld film(Record(true, true));
    ASSERT_TRUE(film.loaded);
    film.Run(3);
    ASSERT_TRUE(Ui::Click(*film.Named("SkipButton")));
    // Checked before the next tick: the click itself must save, while the scene changes only in
    // the tick that follows.
    EXPECT_FALSE(OnDisk().ModeSelected);
    film.world.Tick(kStep);
    EXPECT_EQ(film.world.SceneBuildIndex(), 2);
}

TEST(CutsceneScene, EachEndingPlaysToItsEndPanelWhichEndsTheRun) {
    struct Case {
        const char* name;
        bool car;
        const char* mover;
        const char* finalState;
    };
    const Case cases[] = {
        {"by car: it waits, drives out and turns on to the road", true, "CarENDGame", "Turning"},
        {"on foot: he runs out of the door and stops past the gate", false, "PlayerEndGame", "LookBack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilmWorld film(Record(false, c.car));
        ASSERT_TRUE(film.loaded);
        film.world.Tick(kStep);
        // Taken after the first tick, when the start check has already shown the right film.
        const Vec3 start = film.Named(c.mover)->GetTransform().Position();
        film.Run(0.4f);
        if (c.car) {
            EXPECT_EQ(film.Named(c.mover)->GetTransform().Position(), start) << "the car waits half a second";
        }
        // This brings the film to about 9.8 s, with the panel still hidden. The 0.4 s run below
        // goes on to about 10.2 s, so the panel must open in between.
        film.Run(9.4f);
        EXPECT_EQ(film.State(c.mover), c.finalState);
        EXPECT_GT(glm::distance(film.Named(c.mover)->GetTransform().Position(), start), 12.0f);
        EXPECT_FALSE(film.Shown("EndPanel"));
        film.Run(0.4f);
        ASSERT_TRUE(film.Shown("EndPanel"));

        // Opened just before the click, so it holds only what the click logs.
        LogCapture log;
        ASSERT_TRUE(Ui::Click(*film.Named("MainMenuButton")));
        EXPECT_TRUE(OnDisk().ModeSelected) << "the run is over";
        // the main menu, build index 1, is asked for (it is another part of the game's: when
        // it is not in this build the request is refused by name)
        if (Assets::SceneRef menu; Assets::ResolveScene(1, menu)) {
            // The load is only asked for by the click and waits for a later tick, so the test
            // looks for a pending request, not a new scene.
            EXPECT_TRUE(film.world.SceneLoadPending());
        } else {
            EXPECT_TRUE(log.Contains(LogLevel::Error, "Scene with build index 1 does not exist"));
        }
    }
}

TEST(CutsceneScene, TheOpeningReachesTheGamePlaySceneInTheRealExecutable) {
    testing_support::TempDir dir;
    const std::string dump = dir.File("dump.json");
    // No save file is prepared here, so the executable has to choose the opening from a record's
    // defaults. The 40 s must cover the whole film, as the dump has to name the scene after it.
    const e2e::Outcome run = e2e::RunGame({"--headless", "--scene", "modeling_house 2", "--seconds", "40",
                                           "--data-dir", dir.Path(), "--dump-scene", dump});
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(e2e::ReadJson(dump)["name"], "GamePlay");
    EXPECT_EQ(e2e::ReadJson(dir.File("SavedGame.json"))["ModeSelected"], false);
}

}  // namespace
