// Landing noise and knock-down on a small fixture scene (tests/fixtures/scenes/Landings.json):
// a floor tagged "Floor", a box called Surface whose tag each case sets, a ledge with a jar
// overhanging its edge and a knock volume in front of it, a plate and a pot held kinematic
// above the floor, a book above the surface, the player's body (with the health component
// that keeps the noise's source) and an enemy's body ("Enemy") out of the way.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "game/GameTypes.h"
#include "game/enemies/NoiseSignal.h"
#include "game/player/PlayerHealthScript.h"
#include "support/TempDir.h"
#include "support/WorldSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;

namespace {

constexpr float kStep = 0.02f;

class LandingNoiseTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        game::RegisterGameTypes();
        AudioClips::SetRoot(testing_support::Fixture("assets"));
        noise::Lower();
        audio = world.AddSystem(std::make_unique<AudioSystem>());
        ASSERT_TRUE(world.LoadSceneNow(testing_support::Fixture("scenes/Landings.json")));
        world.Tick(kStep);
    }
    void TearDown() override {
        noise::Lower();
        AudioClips::SetRoot("");
        Log::SetConsole(true);
    }

    GameObject* Named(const std::string& name) const { return testing_support::Named(world, name); }
    Rigidbody& Body(const std::string& name) const { return *Named(name)->GetComponent<Rigidbody>(); }
    void Release(const std::string& name) const { Body(name).isKinematic = false; }
    void Run(float seconds, float dt = kStep) { testing_support::RunFor(world, seconds, dt); }
    GameObject* Source() { return noise::Source(world); }
    // Landing sounds started on the object's own source.
    int Landings(const std::string& name) const {
        int n = 0;
        for (const AudioEvent& e : static_cast<RecordingAudioOutput&>(audio->Output()).Events())
            if (e.kind == AudioEventKind::Play && e.object == name) ++n;
        return n;
    }

    World world;
    AudioSystem* audio = nullptr;
};

TEST_F(LandingNoiseTest, NothingResting) {
    Run(1);
    EXPECT_FALSE(noise::Pending());
    EXPECT_EQ(Landings("Plate") + Landings("Pot") + Landings("Book") + Landings("Jar"), 0);
}

// Two objects reach the floor within one long frame (several physics steps): both sound,
// and the one that touched down later is the source, whichever was dropped first.
TEST_F(LandingNoiseTest, TwoLandingsInOneFrameLeaveTheLaterAsTheSource) {
    struct Case {
        float plateHeight, potHeight;
        const char* later;
    };
    for (const Case& c : {Case{0.6f, 1.0f, "Pot"}, Case{1.0f, 0.6f, "Plate"}}) {
        SCOPED_TRACE(c.later);
        noise::Lower();
        Named("Plate")->GetTransform().SetPosition({0, c.plateHeight, 0});
        Named("Pot")->GetTransform().SetPosition({2, c.potHeight, 0});
        Body("Plate").isKinematic = Body("Pot").isKinematic = true;
        world.Tick(kStep);
        const int plateBefore = Landings("Plate"), potBefore = Landings("Pot");
        Release("Plate");
        Release("Pot");
        // Each falls about 0.3 s, the higher one 0.1 s longer; frames of 0.3 s.
        while (!noise::Pending() && world.GetTime().frameCount < 1000) world.Tick(0.3f);
        EXPECT_EQ(Landings("Plate") - plateBefore, 1);
        EXPECT_EQ(Landings("Pot") - potBefore, 1);
        EXPECT_EQ(Source(), Named(c.later));
        EXPECT_EQ(Named("Player")->GetComponent<PlayerHealthScript>()->TempGameObject.Get(), Named(c.later));
    }
}

// Only a surface tagged "Floor", exactly so, makes the noise.
TEST_F(LandingNoiseTest, OnlyASurfaceTaggedFloorMakesANoise) {
    struct Case {
        const char* tag;
        bool noise;
    };
    for (const Case& c : {Case{"Floor", true}, Case{"Untagged", false}, Case{"floor", false}, Case{"Enemy", false}}) {
        SCOPED_TRACE(c.tag);
        noise::Lower();
        Named("Surface")->SetTag(c.tag);
        Named("Book")->GetTransform().SetPosition({6, 1.4f, 0});
        Body("Book").isKinematic = true;
        world.Tick(kStep);
        const int before = Landings("Book");
        Release("Book");
        Run(1);
        EXPECT_EQ(noise::Pending(), c.noise);
        EXPECT_EQ(Landings("Book") - before, c.noise ? 1 : 0);
        if (c.noise) {
            EXPECT_EQ(Source(), Named("Book"));
        }
    }
}

// Dropped onto a steep untagged surface, the book is silent on it and sounds once it has slid
// off onto the floor.
TEST_F(LandingNoiseTest, AnObjectSlidingOffFurnitureSoundsOnlyOnTheFloor) {
    GameObject* surface = Named("Surface");
    surface->GetTransform().SetEulerAngles({0, 0, 45});
    world.Tick(kStep);
    Release("Book");
    bool soundedAbove = false;
    for (int i = 0; i < 150; ++i) {
        world.Tick(kStep);
        if (noise::Pending() && Named("Book")->GetTransform().Position().y > 0.3f) soundedAbove = true;
    }
    EXPECT_FALSE(soundedAbove);
    EXPECT_TRUE(noise::Pending());
    EXPECT_EQ(Source(), Named("Book"));
    EXPECT_LT(Named("Book")->GetTransform().Position().y, 0.3f);
    EXPECT_GT(std::abs(Named("Book")->GetTransform().Position().x - 6), 0.4f) << "slid off the surface";
}

// An enemy reaching the noisy object lowers the flag; any other body does not.
TEST_F(LandingNoiseTest, AnEnemyReachingTheObjectLowersTheNoise) {
    struct Case {
        const char* tag;
        bool lowered;
    };
    for (const Case& c : {Case{"Enemy", true}, Case{"Enemy1", true}, Case{"Untagged", false}, Case{"Player", false}}) {
        SCOPED_TRACE(c.tag);
        GameObject* enemy = Named("Hagwen");
        enemy->GetTransform().SetPosition({0, 0.8f, 6});
        enemy->SetTag(c.tag);
        Named("Plate")->GetTransform().SetPosition({0, 0.5f, 0});
        Body("Plate").isKinematic = true;
        noise::Lower();
        world.Tick(kStep);
        Release("Plate");
        Run(1);
        ASSERT_TRUE(noise::Pending());
        ASSERT_EQ(Source(), Named("Plate"));
        enemy->GetTransform().SetPosition({0, 0.8f, 0.1f});
        Run(0.1f);
        EXPECT_EQ(noise::Pending(), !c.lowered);
    }
}

// The player's body walking into the knock volume releases the jar; it tips off the ledge,
// falls and, on the floor, becomes the noise's source. Anything else walking in leaves it.
TEST_F(LandingNoiseTest, ThePlayersBodyKnocksTheJarOffTheLedge) {
    struct Case {
        const char* tag;
        bool knocked;
    };
    for (const Case& c : {Case{"Untagged", false}, Case{"Player", true}}) {
        SCOPED_TRACE(c.tag);
        GameObject* player = Named("Player");
        player->SetTag(c.tag);
        auto* body = player->GetComponent<CharacterController>();
        for (int i = 0; i < 100; ++i) {  // 4 m north at 2 m/s, into the volume
            body->Move({0, -0.01f, 0.04f});
            world.Tick(kStep);
        }
        EXPECT_EQ(Body("Jar").isKinematic, !c.knocked);
        Run(1.5f);
        EXPECT_EQ(noise::Pending(), c.knocked);
        if (c.knocked) {
            EXPECT_EQ(Source(), Named("Jar"));
            EXPECT_LT(Named("Jar")->GetTransform().Position().y, 0.3f);
            EXPECT_EQ(Landings("Jar"), 1);
        }
        player->GetTransform().SetPosition({-3, 0.85f, -4});
        world.Tick(kStep);
    }
}

// A jar in the player's hand (collision detection off, kinematic) stays in the hand when
// the player walks through the volume.
TEST_F(LandingNoiseTest, ACarriedObjectIsNotKnockedOutOfTheHand) {
    Body("Jar").detectCollisions = false;
    auto* body = Named("Player")->GetComponent<CharacterController>();
    for (int i = 0; i < 100; ++i) {
        body->Move({0, -0.01f, 0.04f});
        world.Tick(kStep);
    }
    EXPECT_TRUE(Body("Jar").isKinematic);
}

}  // namespace
