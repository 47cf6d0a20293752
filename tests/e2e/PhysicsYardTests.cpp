// A physics yard run by the game's runner, headless and in-process, checked through its
// dump: a crate falls onto a trigger pad and lands, and a first-person player walks
// through a gate under scripted input and jumps.
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Files.h"
#include "engine/scene/Reflect.h"
#include "support/TempDir.h"

#include "RunSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace e2e;

namespace {

// Two probe components tally what happens while the scene runs, and the test reads the tallies
// from the JSON dump once the run is over. Both types must be registered before the run so that
// the scene can name them. The strings given to Field are the keys the test looks up, so a renamed
// field must change in both places.
class TriggerCounter : public Component {
public:
    int enters = 0;
    int exits = 0;
    // Written on entry only, so it still names the last visitor after that visitor has left.
    std::string lastOther;
    void OnTriggerEnter(Collider& other) override {
        ++enters;
        lastOther = other.GetGameObject().Name();
    }
    void OnTriggerExit(Collider&) override { ++exits; }
    static void Reflect(TypeBuilder<TriggerCounter>& t) {
        t.Field("enters", &TriggerCounter::enters)
            .Field("exits", &TriggerCounter::exits)
            .Field("lastOther", &TriggerCounter::lastOther);
    }
};

class HeightTracker : public Component {
public:
    float startY = 0;
    float highestY = 0;
    // Starting from the spawn height instead of the default 0 keeps the maximum right for an
    // object that begins below zero.
    void Start() override { startY = highestY = GetTransform().Position().y; }
    void Update() override { highestY = std::max(highestY, GetTransform().Position().y); }
    static void Reflect(TypeBuilder<HeightTracker>& t) {
        t.Field("startY", &HeightTracker::startY).Field("highestY", &HeightTracker::highestY);
    }
};

TEST(PhysicsYard, CrateLandsOnThePadAndThePlayerWalksAndJumps) {
    Registry::Get().Register<TriggerCounter>("TriggerCounter");
    Registry::Get().Register<HeightTracker>("HeightTracker");
    testing_support::TempDir dir;
    const std::string dump = dir.File("dump.json");
    const std::string script = dir.File("input.txt");
    // Times are in seconds. Forward is held from 0.5 to 3.5, which gives 3 s of walking; the jump
    // waits until 4.0 so that it adds no forward travel.
    ASSERT_TRUE(Files::WriteAtomic(script,
                                   "0.5 axis Vertical 1\n"
                                   "3.5 axis Vertical clear\n"
                                   "4.0 button down Jump\n"
                                   "4.1 button up Jump\n"));
    // 360 frames of 1/60 s make 6 s, leaving about 2 s after the jump to land. Running in this
    // process lets the runner see the types registered above.
    ASSERT_EQ(RunInProcess({"--headless", "--scene", testing_support::Fixture("scenes/PhysicsYard.json"), "--frames",
                            "360", "--dt", "0.0166666667", "--data-dir", dir.Path(), "--assets",
                            testing_support::Fixture("assets"), "--input", script, "--dump-scene", dump}),
              0);
    Json scene = ReadJson(dump);

    const Json* pad = FindObject(scene["objects"], "LandingPad");
    ASSERT_NE(pad, nullptr);
    const Json* padCount = &FieldsOf(*pad, "TriggerCounter");
    ASSERT_NE(padCount, nullptr);
    EXPECT_EQ((*padCount)["enters"], 1);
    // No exit means the crate was still inside the pad's volume at the end.
    EXPECT_EQ((*padCount)["exits"], 0);
    EXPECT_EQ((*padCount)["lastOther"], "Crate");

    const Json* crate = FindObject(scene["objects"], "Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_NEAR((*crate)["position"][1].get<float>(), 0.3f, 0.02f);  // resting on the floor
    EXPECT_NEAR((*crate)["position"][0].get<float>(), 5.0f, 0.01f);
    const Json* crateBody = &FieldsOf(*crate, "Rigidbody");
    ASSERT_NE(crateBody, nullptr);
    // A height alone could be caught in mid-fall; a vertical speed near zero shows the crate has
    // settled.
    EXPECT_NEAR((*crateBody)["velocity"][1].get<float>(), 0, 0.01f);

    const Json* gate = FindObject(scene["objects"], "Gate");
    ASSERT_NE(gate, nullptr);
    const Json* gateCount = &FieldsOf(*gate, "TriggerCounter");
    EXPECT_EQ((*gateCount)["enters"], 1);
    EXPECT_EQ((*gateCount)["exits"], 1);
    EXPECT_EQ((*gateCount)["lastOther"], "Player");

    const Json* player = FindObject(scene["objects"], "Player");
    ASSERT_NE(player, nullptr);
    // From z = -4, 3 s at 3 m/s adds 9, so z should be about 5; the tolerance equals 0.1 s of
    // walking.
    EXPECT_NEAR((*player)["position"][2].get<float>(), -4 + 3 * 3.0f, 0.3f);  // 3 s at walking speed
    EXPECT_NEAR((*player)["position"][1].get<float>(), 0.98f, 0.01f);         // back on the ground
    const Json* heights = &FieldsOf(*player, "HeightTracker");
    ASSERT_NE(heights, nullptr);
    // The final position keeps no trace of the jump, so the recorded peak has to prove it.
    EXPECT_GT((*heights)["highestY"].get<float>(), (*heights)["startY"].get<float>() + 0.5f);
}

}  // namespace
