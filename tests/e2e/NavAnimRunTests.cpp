// A headless run of a fixture scene in which an agent walks round a wall to its goal,
// its animator switching to walking and back, a footstep event firing on every stride;
// checked through the scene dump.
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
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

// Sends its agent to the goal, tells the animator whether it walks, and notes how it
// passed the wall at x = 0 (which reaches from z = -6 to z = 6).
class GoalSeeker : public Component {
public:
    Ref<GameObject> goal;
    Ref<NavMeshAgent> agent;
    Ref<Animator> anim;
    bool pathComplete = false;
    float crossingZ = 0;  // where it crossed x = 0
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
        if (std::abs(p.x) < 0.1f) crossingZ = p.z;
    }
    void FootStepFunction() { ++footSteps; }

    static void Reflect(TypeBuilder<GoalSeeker>& t) {
        t.Field("goal", &GoalSeeker::goal)
            .Field("agent", &GoalSeeker::agent)
            .Field("anim", &GoalSeeker::anim)
            .Field("pathComplete", &GoalSeeker::pathComplete)
            .Field("crossingZ", &GoalSeeker::crossingZ)
            .Field("footSteps", &GoalSeeker::footSteps)
            .Field("walkingFrames", &GoalSeeker::walkingFrames);
        t.Operation("FootStepFunction", &GoalSeeker::FootStepFunction);
    }
};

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
