// Fixture scenes run by the game's runner, headless and in-process, checked through their
// dumps. The physics yard: a crate falls onto a trigger pad and lands, a first-person player
// walks through a gate under scripted input and jumps, and an agent walks round a wall to
// its goal with a footstep event on every stride. Round the wall: the same agent on
// geometry that is not a collider, in more detail.
#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Files.h"
#include "engine/scene/Reflect.h"
#include "support/SolidBox.h"
#include "support/TempDir.h"

#include "RunSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using namespace e2e;

namespace {

class TriggerCounter : public Component {
public:
    int enters = 0;
    int exits = 0;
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
    void Start() override { startY = highestY = GetTransform().Position().y; }
    void Update() override { highestY = std::max(highestY, GetTransform().Position().y); }
    static void Reflect(TypeBuilder<HeightTracker>& t) {
        t.Field("startY", &HeightTracker::startY).Field("highestY", &HeightTracker::highestY);
    }
};

// Sends its agent to the goal, tells the animator whether it walks, and notes how it
// passed its wall (the line x = wallX).
class GoalSeeker : public Component {
public:
    Ref<GameObject> goal;
    Ref<NavMeshAgent> agent;
    Ref<Animator> anim;
    bool pathComplete = false;
    float wallX = 0;
    float crossingZ = 0;  // where it crossed x = wallX
    int footSteps = 0;
    int walkingFrames = 0;

    void Start() override {
        NavMeshPath path;
        pathComplete = agent->CalculatePath(goal->GetTransform().Position(), path);
        agent->SetDestination(goal->GetTransform().Position());
    }
    void Update() override {
        const bool walking = glm::length(agent->Velocity()) > 0.1f;
        anim->SetBool("Walk", walking);
        if (walking) ++walkingFrames;
        const Vec3 p = GetTransform().Position();
        if (std::abs(p.x - wallX) < 0.1f) crossingZ = p.z;
    }
    void FootStepFunction() { ++footSteps; }

    static void Reflect(TypeBuilder<GoalSeeker>& t) {
        t.Field("goal", &GoalSeeker::goal)
            .Field("agent", &GoalSeeker::agent)
            .Field("anim", &GoalSeeker::anim)
            .Field("pathComplete", &GoalSeeker::pathComplete)
            .Field("wallX", &GoalSeeker::wallX)
            .Field("crossingZ", &GoalSeeker::crossingZ)
            .Field("footSteps", &GoalSeeker::footSteps)
            .Field("walkingFrames", &GoalSeeker::walkingFrames);
        t.Operation("FootStepFunction", &GoalSeeker::FootStepFunction);
    }
};

TEST(PhysicsYard, CrateLandsOnThePadAndThePlayerWalksAndJumps) {
    Registry::Get().Register<TriggerCounter>("TriggerCounter");
    Registry::Get().Register<HeightTracker>("HeightTracker");
    Registry::Get().Register<GoalSeeker>("GoalSeeker");
    testing_support::TempDir dir;
    const std::string dump = dir.File("dump.json");
    const std::string script = dir.File("input.txt");
    ASSERT_TRUE(Files::WriteAtomic(script,
                                   "0.5 axis Vertical 1\n"
                                   "3.5 axis Vertical clear\n"
                                   "4.0 button down Jump\n"
                                   "4.1 button up Jump\n"));
    ASSERT_EQ(RunInProcess({"--headless", "--scene", testing_support::Fixture("scenes/PhysicsYard.json"), "--frames",
                            "540", "--dt", "0.0166666667", "--data-dir", dir.Path(), "--assets",
                            testing_support::Fixture("assets"), "--input", script, "--dump-scene", dump}),
              0);
    Json scene = ReadJson(dump);

    const Json* pad = FindObject(scene["objects"], "LandingPad");
    ASSERT_NE(pad, nullptr);
    const Json* padCount = &FieldsOf(*pad, "TriggerCounter");
    ASSERT_NE(padCount, nullptr);
    EXPECT_EQ((*padCount)["enters"], 1);
    EXPECT_EQ((*padCount)["exits"], 0);
    EXPECT_EQ((*padCount)["lastOther"], "Crate");

    const Json* crate = FindObject(scene["objects"], "Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_NEAR((*crate)["position"][1].get<float>(), 0.3f, 0.02f);  // resting on the floor
    EXPECT_NEAR((*crate)["position"][0].get<float>(), 5.0f, 0.01f);
    const Json* crateBody = &FieldsOf(*crate, "Rigidbody");
    ASSERT_NE(crateBody, nullptr);
    EXPECT_NEAR((*crateBody)["velocity"][1].get<float>(), 0, 0.01f);

    const Json* gate = FindObject(scene["objects"], "Gate");
    ASSERT_NE(gate, nullptr);
    const Json* gateCount = &FieldsOf(*gate, "TriggerCounter");
    EXPECT_EQ((*gateCount)["enters"], 1);
    EXPECT_EQ((*gateCount)["exits"], 1);
    EXPECT_EQ((*gateCount)["lastOther"], "Player");

    const Json* player = FindObject(scene["objects"], "Player");
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR((*player)["position"][2].get<float>(), -4 + 3 * 3.0f, 0.3f);  // 3 s at walking speed
    EXPECT_NEAR((*player)["position"][1].get<float>(), 0.98f, 0.01f);         // back on the ground
    const Json* heights = &FieldsOf(*player, "HeightTracker");
    ASSERT_NE(heights, nullptr);
    EXPECT_GT((*heights)["highestY"].get<float>(), (*heights)["startY"].get<float>() + 0.5f);

    // Round the north end of the inner wall (z = 2) to the goal on its other side.
    const Json* walker = FindObject(scene["objects"], "Walker");
    ASSERT_NE(walker, nullptr);
    EXPECT_NEAR((*walker)["position"][0].get<float>(), -2.0f, 0.25f);
    EXPECT_NEAR((*walker)["position"][2].get<float>(), -4.0f, 0.25f);
    const Json& seeker = FieldsOf(*walker, "GoalSeeker");
    EXPECT_EQ(seeker["pathComplete"], true);
    EXPECT_GE(seeker["crossingZ"].get<float>(), 2.3f);
    EXPECT_GT(seeker["footSteps"].get<int>(), 10);
    EXPECT_EQ(FieldsOf(*walker, "Animator")["currentState"], "Idle");
}

TEST(NavAnimRun, AgentWalksRoundTheWallWithItsFootsteps) {
    Registry::Get().Register<testing_support::SolidBox>("SolidBox");
    Registry::Get().Register<GoalSeeker>("GoalSeeker");
    testing_support::TempDir dir;
    const std::string dump = dir.File("dump.json");
    ASSERT_EQ(RunInProcess({"--headless", "--scene", testing_support::Fixture("scenes/WalkRoundWall.json"), "--frames",
                            "600", "--dt", "0.0166666667", "--data-dir", dir.Path(), "--assets",
                            testing_support::Fixture("assets"), "--dump-scene", dump}),
              0);
    auto text = Files::ReadAll(dump);
    ASSERT_TRUE(text);
    const Json scene = Json::parse(*text);
    EXPECT_EQ(scene["settings"]["navigation"]["agentRadius"], 0.4);

    const Json* walker = FindObject(scene["objects"], "Walker");
    ASSERT_NE(walker, nullptr);
    const Json& pos = (*walker)["position"];
    // At the goal, short by its stopping distance at most.
    EXPECT_NEAR(pos[0].get<float>(), 5.0f, 0.25f);
    EXPECT_NEAR(pos[2].get<float>(), 0.0f, 0.25f);

    const Json* seeker = FindComponent(*walker, "GoalSeeker");
    ASSERT_NE(seeker, nullptr);
    const Json& f = (*seeker)["fields"];
    EXPECT_EQ(f["pathComplete"], true);
    // It went round an end of the wall, clear of it by its radius.
    EXPECT_GE(std::abs(f["crossingZ"].get<float>()), 6.4f);
    // About 14 m at 2.5 m/s; a stride of 0.5 s has one footstep.
    const int walking = f["walkingFrames"].get<int>();
    EXPECT_GT(walking, 300);
    EXPECT_LT(walking, 480);
    EXPECT_NEAR(f["footSteps"].get<int>(), walking / 30.0, 2.0);

    const Json* animator = FindComponent(*walker, "Animator");
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ((*animator)["fields"]["currentState"], "Idle");  // arrived and stood still
    const Json* agent = FindComponent(*walker, "NavMeshAgent");
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ((*agent)["fields"]["stoppingDistance"], 0.2);
}

}  // namespace
