// Captions and sound buses on a small fixture scene (tests/fixtures/scenes/CaptionedLanding.json):
// a floor tagged "Floor", the listener's object ("Ears") at head height looking down +Z, and a
// plate held kinematic above the floor whose landing sound carries a caption.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "game/GameTypes.h"
#include "game/enemies/NoiseSignal.h"
#include "support/TempDir.h"
#include "support/WorldSteps.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

constexpr float kStep = 0.02f;

// Each test gets its own world, but the noise signal, the clip root and the console switch are
// process-wide, so SetUp and TearDown set and undo them around it. The plate stays kinematic, and
// so silent, until a test calls DropPlate.
class CaptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        game::RegisterGameTypes();
        AudioClips::SetRoot(testing_support::Fixture("assets"));
        // A signal left raised by an earlier test would satisfy the Pending check in DropPlate
        // without any landing.
        noise::Lower();
        // The world owns the system. The member is only a borrowed pointer and is valid as long as
        // the world is.
        audio = world.AddSystem(std::make_unique<AudioSystem>());
        ASSERT_TRUE(world.LoadSceneNow(testing_support::Fixture("scenes/CaptionedLanding.json")));
        world.Tick(kStep);
    }
    void TearDown() override {
        noise::Lower();
        AudioClips::SetRoot("");
        Log::SetConsole(true);
    }
    GameObject* Named(const std::string& name) const { return testing_support::Named(world, name); }
    // Drops the plate from where it is and runs until it has landed.
    void DropPlate() {
        // The plate falls from wherever it is now, so a test that moves it must do so before
        // calling DropPlate.
        Named("Plate")->GetComponent<Rigidbody>()->isKinematic = false;
        testing_support::RunFor(world, 0.8, kStep);
        ASSERT_TRUE(noise::Pending()) << "the plate landed";
    }
    const AudioEvent* LastPlay() const {
        // The cast is unchecked and holds only while the audio system's output is the recording
        // one. Searching from the newest event backwards finds the latest Play even when events of
        // other kinds follow it.
        const auto& events = static_cast<RecordingAudioOutput&>(audio->Output()).Events();
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->kind == AudioEventKind::Play) return &*it;
        return nullptr;
    }

    World world;
    AudioSystem* audio = nullptr;
};

TEST_F(CaptionTest, NoCaptionBeforeTheSoundPlays) {
    testing_support::RunFor(world, 0.3, kStep);
    EXPECT_TRUE(audio->Captions().empty());
}

// The plate lands ahead, behind, to a side of the listener, or where the listener has turned.
struct DirectionCase {
    // Becomes the suffix of the test's name, so it must be unique within the suite and made of
    // letters and digits only.
    const char* name;
    Vec3 plate;
    float listenerYawDegrees;  // turning right (from +Z towards +X)
    const char* direction;
};

// CaptionTest already derives from Test, so only the parameter interface is mixed in.
// TestWithParam would bring in a second Test base.
class CaptionDirection : public CaptionTest, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(CaptionDirection, ALandingIsCaptionedWithWhereItCameFrom) {
    const DirectionCase& c = GetParam();
    Named("Plate")->GetTransform().SetPosition(c.plate);
    Named("Ears")->GetTransform().SetRotation(Math::Euler(0, c.listenerYawDegrees, 0));
    DropPlate();
    const auto captions = audio->Captions();
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0].text, "[a plate shatters]");
    EXPECT_EQ(captions[0].direction, c.direction);
    EXPECT_EQ(captions[0].object, "Plate");
}

// The yaw rows show that the direction is relative to the listener. In TurnedAway the plate lies
// towards +Z while the listener faces +X, which puts it on the left.
INSTANTIATE_TEST_SUITE_P(Landings, CaptionDirection,
                         ::testing::Values(DirectionCase{"Ahead", {0, 1, 3}, 0, "ahead"},
                                           DirectionCase{"Behind", {0, 1, -3}, 0, "behind"},
                                           DirectionCase{"Left", {-3, 1, 0}, 0, "left"},
                                           DirectionCase{"Right", {3, 1, 0}, 0, "right"},
                                           DirectionCase{"TurnedTowardsIt", {3, 1, 0}, 90, "ahead"},
                                           DirectionCase{"TurnedAway", {0, 1, 3}, 90, "left"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CaptionTest, AnInaudibleOrHeldSoundHasNoCaption) {
    audio->SetBusVolume(AudioBus::Effects, 0);
    DropPlate();
    EXPECT_TRUE(audio->Captions().empty()) << "silenced bus";
    // No frame runs between these checks, so the caption follows the bus volume at the moment of
    // asking. Silence withholds it without discarding it, and full volume brings the same one
    // back.
    audio->SetBusVolume(AudioBus::Effects, 1);
    EXPECT_EQ(audio->Captions().size(), 1u);
    audio->SetSuspended(true);
    EXPECT_TRUE(audio->Captions().empty()) << "the window is in the background";
}

TEST_F(CaptionTest, ASourceSoundsAtMasterTimesItsBus) {
    struct Case {
        float master, effects, voice;
        float expected;
    };
    // The second row gives 0.5 * 0.5 = 0.25. The third mutes only Voice and still expects 1,
    // because another bus must not affect Effects.
    for (const Case& c : {Case{1, 1, 1, 1}, Case{0.5f, 0.5f, 1, 0.25f}, Case{1, 1, 0, 1}, Case{0, 1, 1, 0}}) {
        audio->SetMasterVolume(c.master);
        audio->SetBusVolume(AudioBus::Effects, c.effects);
        audio->SetBusVolume(AudioBus::Voice, c.voice);
        EXPECT_FLOAT_EQ(audio->Mix(AudioBus::Effects), c.expected);
    }
    // The volumes are set before the drop because the Play event records the levels in force when
    // the sound starts.
    audio->SetMasterVolume(0.5f);
    audio->SetBusVolume(AudioBus::Effects, 0.5f);
    DropPlate();
    const AudioEvent* play = LastPlay();
    ASSERT_NE(play, nullptr);
    EXPECT_FLOAT_EQ(play->effectiveVolume, 0.25f);
    EXPECT_FLOAT_EQ(play->mix, 0.25f);
}

}  // namespace
