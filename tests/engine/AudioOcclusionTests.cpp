// Sources behind a wall or a shut door are muffled (a low-pass on the direct path); through
// an open doorway they are not. The state shows on the source (and so in scene dumps).
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/EngineTypes.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneIO.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Loads a scene with ears, a wall, a door and several sources, moves the ears or switches the
// door, and checks the occlusion and low-pass gains that appear on the sources. Play gives a named
// source a clip and starts it, and Run ticks the world so that the audio system can update that
// source. A table covers the settled states; two further tests cover the easing while a sound
// plays and the state on its first frame.
constexpr float kStep = 1.0f / 60;

class AudioOcclusionTest : public testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        RegisterEngineTypes();
        world.AddSystem(std::make_unique<AudioSystem>());
        ASSERT_TRUE(world.LoadSceneNow(testing_support::Fixture("scenes/EarsBehindWall.json")));
        door = &Named("Door");  // kept: an inactive object is not found by name
    }
    void TearDown() override { Log::SetConsole(true); }

    GameObject& Named(const std::string& name) {
        GameObject* o = world.Find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    // The 60 s clip outlasts the longest run here (62 frames, about 1 s), so no source falls
    // silent before its filter is read.
    AudioSource& Play(const std::string& name) {
        auto* s = Named(name).GetComponent<AudioSource>();
        s->clip = std::make_shared<const AudioClip>(AudioClip{.name = name, .length = 60});
        s->Play();
        return *s;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) world.Tick(kStep);
    }

    World world;
    GameObject* door = nullptr;
};

TEST_F(AudioOcclusionTest, WallsAndShutDoorsMuffleOpenDoorwaysDoNot) {
    struct Case {
        const char* what;
        const char* source;
        Vec3 ears;
        bool doorShut;
        float occlusion;
    };
    const Case cases[] = {
        {"straight through the open doorway", "Steps", {0, 1.6f, -4}, false, 0},
        {"the same doorway with the door shut", "Steps", {0, 1.6f, -4}, true, 1},
        {"behind the wall beside the doorway", "Steps", {-4, 1.6f, -4}, false, 1},
        {"on the listener's side of the wall", "Beside", {0, 1.6f, -4}, true, 0},
        {"a trigger volume is no wall", "PastTheVolume", {0, 1.6f, -4}, true, 0},
        {"the source's own collider does not muffle it", "Crate", {0, 1.6f, -4}, true, 0},
        {"a source without an occlusion mask is never muffled", "Unmasked", {0, 1.6f, -4}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Named("Ears").GetTransform().SetPosition(c.ears);
        // The door object blocks the doorway while active, so deactivating it is what opens the
        // door.
        door->SetActive(c.doorShut);
        AudioSource& s = Play(c.source);
        Run(30);  // long past the easing
        EXPECT_NEAR(s.occlusion, c.occlusion, 0.02f);
        // Expected occlusion in the table is 0 or 1, so 0.5 splits the cases; the two gain checks
        // then test only on which side of a bound the filter lies.
        const bool muffled = c.occlusion > 0.5f;
        EXPECT_EQ(s.lowPassGainHF < 0.5f, muffled) << s.lowPassGainHF;
        EXPECT_EQ(s.lowPassGain < 0.9f, muffled) << s.lowPassGain;
        // Ends this sound before the next case moves the ears, since "Steps" serves three cases in
        // a row.
        s.Stop();
        Run(1);
    }
}

TEST_F(AudioOcclusionTest, DoorSwingingShutEasesTheFilterInAndTheDumpShowsIt) {
    door->SetActive(false);
    AudioSource& s = Play("Steps");
    Run(2);
    ASSERT_NEAR(s.occlusion, 0, 1e-4f);

    door->SetActive(true);
    float last = s.occlusion;
    bool between = false;
    for (int i = 0; i < 60; ++i) {
        Run(1);
        EXPECT_GE(s.occlusion, last) << "frame " << i;
        EXPECT_LE(s.occlusion - last, 0.5f) << "a jump this large clicks, frame " << i;
        // One frame strictly inside the range is enough to show that the change was eased and not
        // made in one step.
        between |= s.occlusion > 0.05f && s.occlusion < 0.95f;
        last = s.occlusion;
    }
    EXPECT_TRUE(between) << "the filter jumped straight to muffled";
    EXPECT_NEAR(s.occlusion, 1, 0.01f);
    EXPECT_NEAR(s.lowPassGainHF, s.occludedGainHF, 0.01f);

    const Json dump = SceneIO::DumpObject(Named("Steps"));
    const std::string text = dump.dump();
    // The quotes are part of the search, so "lowPassGain" cannot be found by accident inside
    // "lowPassGainHF".
    for (const char* key : {"\"occlusion\"", "\"lowPassGain\"", "\"lowPassGainHF\""})
        EXPECT_NE(text.find(key), std::string::npos) << key << " missing from " << text;
}

TEST_F(AudioOcclusionTest, ASoundStartingBehindAWallStartsMuffled) {
    Named("Ears").GetTransform().SetPosition({-4, 1.6f, -4});
    AudioSource& s = Play("Steps");
    // A single frame must already give the full value, whereas a sound caught playing by the door
    // has to take more than one.
    Run(1);
    EXPECT_NEAR(s.occlusion, 1, 1e-4f) << "its first frame sounded through the wall";
}

}  // namespace
