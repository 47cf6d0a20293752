// What the enemies sound like to the player: her steps on the walk's footfalls and her voice
// lines come from where she is, through placed sources the walls can muffle.
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Template.h"
#include "game/GameTypes.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/enemies/EnemyScript.h"
#include "game/enemies/NoiseSignal.h"
#include "support/TempDir.h"
#include "support/WorldSteps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using testing_support::Named;

namespace {

// Plays a scene into a recording audio output at sixty frames a second and checks the one-shot
// events that come out. The fixture builds a world whose navigation, animation and audio systems
// are in place before the scene loads. The tests let the enemy walk or write her chase and freeze
// flags, then pick out events by the object that played them. The record keeps growing until it is
// cleared, so counting a new stretch of play starts with a clear.
constexpr float kStep = 1.0f / 60.0f;

class EnemySoundTest : public testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        game::RegisterGameTypes();
        Layers::LoadNames(testing_support::ShippedAssets() + "/settings/layers.json");
        Application::SetPersistentDataPath(dir.Path());
        Template::ClearCache();
        Random::InitState(12);
        // The pending noise outlives a world, so one left by an earlier test would send her
        // running instead of patrolling.
        noise::Lower();
        SaveData::Instance = SaveData();
        SaveData::Instance.Modes = "Normal";
        // Saved before the scene loads because the player's health reloads the record as it
        // starts, and after the path is set so that it lands in the temporary directory.
        SaveLoad::SaveProgress();
        world.AddSystem(std::make_unique<NavigationSystem>(world));
        world.AddSystem(std::make_unique<AnimationSystem>());
        auto out = std::make_unique<RecordingAudioOutput>();
        // Taken before the move: the audio system owns the output from then on, and this pointer
        // only borrows it.
        sound = out.get();
        world.AddSystem(std::make_unique<AudioSystem>(std::move(out)));
        ASSERT_TRUE(world.LoadSceneNow(testing_support::Fixture("scenes/EnemyVoices.json")));
        enemy = world.FindObjectOfType<EnemyScript>();
        ASSERT_NE(enemy, nullptr);
        world.Tick(kStep);
    }
    void TearDown() override {
        noise::Lower();
        SaveData::Instance = SaveData();
        Template::ClearCache();
        Log::SetConsole(true);
    }
    void Run(double seconds) { testing_support::RunFor(world, seconds, kStep); }

    // The one-shots `object` has played since the last call.
    std::vector<AudioEvent> OneShotsOf(const std::string& object) {
        std::vector<AudioEvent> out;
        // Reading removes nothing: the list reaches back to the last Clear(), so two calls in a
        // row give the same events.
        for (const AudioEvent& e : sound->Events())
            if (e.kind == AudioEventKind::OneShot && e.object == object) out.push_back(e);
        return out;
    }

    // Declared before the world and so destroyed after it.
    testing_support::TempDir dir;
    World world;
    RecordingAudioOutput* sound = nullptr;
    EnemyScript* enemy = nullptr;
};

TEST_F(EnemySoundTest, EveryFootfallOfHerWalkPlaysHerNextStepWhereSheIs) {
    Run(4);
    const std::vector<AudioEvent> steps = OneShotsOf("Hagwen");
    ASSERT_GE(steps.size(), 4u) << "a walk of four seconds has several footfalls";
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        // Nothing was cleared since the scene loaded, so index 0 is her very first step: 0 and 2
        // are hagwen_step, 1 and 3 hagwen_step2.
        EXPECT_EQ(steps[i].clip, i % 2 ? "hagwen_step2" : "hagwen_step") << "the steps are taken in turn";
        EXPECT_EQ(steps[i].spatialBlend, 1) << "a footstep is placed where she is";
        ASSERT_NE(steps[i].sound, nullptr) << "the generated clip loaded";
    }
    EXPECT_GT(glm::distance(steps.front().position, steps.back().position), 1.0f) << "the steps follow her";
    const AudioSource* feet = Named(world, "Hagwen")->GetComponent<AudioSource>();
    EXPECT_GT(feet->occlusion, 0.9f) << "the wall between her and the player muffles her steps";
    EXPECT_LT(feet->lowPassGainHF, 0.2f);
}

TEST_F(EnemySoundTest, AChaseBeginsWithOneGrowlAndStingAndPatrolBringsBackHerLines) {
    struct Case {
        const char* what;
        bool chasing, frozen;
        std::vector<std::string> first;  // what her voice says first
    };
    const Case cases[] = {
        {"a chase starts", true, false, {"hagwen_growl", "chase_sting"}},
        {"frozen, she says nothing", true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sound->Clear();
        enemy->StandCheck = c.frozen;
        enemy->FollowPlayerCheck = c.chasing;
        world.Tick(kStep);
        std::vector<std::string> said;
        for (const AudioEvent& e : OneShotsOf("HagwenVoice")) said.push_back(e.clip);
        EXPECT_EQ(said, c.first);
        for (const AudioEvent& e : OneShotsOf("HagwenVoice")) EXPECT_EQ(e.spatialBlend, 1);
        // A frozen frame drops the chase flag, so it is raised again: a second attempt must stay
        // silent too.
        enemy->FollowPlayerCheck = c.chasing;
        Run(1);
        EXPECT_EQ(OneShotsOf("HagwenVoice").size(), c.first.size()) << "said again while the same chase goes on";
        enemy->StandCheck = false;
        enemy->FollowPlayerCheck = false;
        Run(0.5);
    }

    // Back on patrol, a line every two to three seconds, each one of hers.
    sound->Clear();
    // With gaps of two to three seconds, seven seconds hold at least two lines (at 3 and 6), and
    // at most four (at 0, 2, 4 and 6) if one is due at once.
    Run(7);
    const std::vector<AudioEvent> lines = OneShotsOf("HagwenVoice");
    EXPECT_GE(lines.size(), 2u);
    EXPECT_LE(lines.size(), 4u);
    for (const AudioEvent& e : lines) EXPECT_TRUE(e.clip == "hagwen_laugh" || e.clip == "hagwen_hum") << e.clip;
}

}  // namespace
