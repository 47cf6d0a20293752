// Navigation: the mesh built from walkable geometry, path requests, and agents walking
// over it (round walls, to unreachable and off-mesh goals, stopping short, halting).
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/platform/Log.h"
#include "engine/EngineTypes.h"
#include "support/HouseScene.h"
#include "support/SolidBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace engine;
using testing_support::SolidBox;

namespace {

float Flat(const Vec3& a, const Vec3& b) { return glm::distance(Vec3(a.x, 0, a.z), Vec3(b.x, 0, b.z)); }

// A 20 x 20 m floor whose top is at y = 0, with whatever the test adds on it.
class NavTest : public testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        RegisterEngineTypes();
        Registry::Get().Register<SolidBox>("SolidBox");
        nav = world.AddSystem(std::make_unique<NavigationSystem>(world));
        Box("Floor", Vec3(0, -0.25f, 0), Vec3(20, 0.5f, 20));
    }
    void TearDown() override { Log::SetConsole(true); }

    SolidBox* Box(const std::string& name, const Vec3& centre, const Vec3& size) {
        GameObject* o = world.CreateObject(name);
        o->GetTransform().SetPosition(centre);
        auto* box = o->AddComponent<SolidBox>();
        box->size = size;
        return box;
    }
    // A wall across the middle (x = 0) from z = -6 to z = 6, 2 m high.
    void Wall() { Box("Wall", Vec3(0, 1, 0), Vec3(0.4f, 2, 12)); }
    NavMeshAgent* Agent(const Vec3& at) {
        GameObject* o = world.CreateObject("Walker");
        o->GetTransform().SetPosition(at);
        return o->AddComponent<NavMeshAgent>();
    }
    // Frames of 1/60 s; `each` sees every frame.
    void Run(float seconds, const std::function<void()>& each = {}) {
        const int frames = static_cast<int>(std::lround(seconds * 60));
        for (int i = 0; i < frames; ++i) {
            world.Tick(1.0f / 60.0f);
            if (each) each();
        }
    }

    World world;
    NavigationSystem* nav = nullptr;
};

TEST_F(NavTest, PathAndAgentGoRoundAWall) {
    Wall();
    ASSERT_TRUE(nav->Rebuild());
    const Vec3 start(-5, 0, 0), goal(5, 0, 0);

    NavMeshPath path;
    ASSERT_TRUE(nav->CalculatePath(start, goal, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u);  // at least one turn round an end of the wall
    EXPECT_GT(path.Length(), 14.0f);     // the straight line would be 10 m
    EXPECT_LT(Flat(path.corners.back(), goal), 0.01f);

    NavMeshAgent* agent = Agent(start);
    ASSERT_TRUE(agent->SetDestination(goal));
    bool crossedWall = false;
    Run(12, [&] {
        const Vec3 p = agent->GetTransform().Position();
        if (std::abs(p.x) < 0.2f + agent->radius && std::abs(p.z) < 6.0f) crossedWall = true;
    });
    EXPECT_FALSE(crossedWall);
    EXPECT_LT(Flat(agent->GetTransform().Position(), goal), 0.1f);
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::Complete);
    EXPECT_FLOAT_EQ(glm::length(agent->Velocity()), 0.0f);
}

// A wall right across the floor, with a 2 m gap in the middle closed by a block.
TEST_F(NavTest, AnObstacleTheGameRemovesIsLeftOutOfTheMesh) {
    Box("WallSouth", Vec3(0, 1, -5.5f), Vec3(0.4f, 2, 9));
    Box("WallNorth", Vec3(0, 1, 5.5f), Vec3(0.4f, 2, 9));
    SolidBox* block = Box("Block", Vec3(0, 1, 0), Vec3(0.4f, 2, 2));
    const Vec3 start(-5, 0, 0), goal(5, 0, 0);

    ASSERT_TRUE(nav->Rebuild());
    NavMeshPath path;
    nav->CalculatePath(start, goal, path);
    EXPECT_NE(path.status, NavMeshPathStatus::Complete);  // the block closes the gap

    // a child of an obstacle-marked object is left out as well
    GameObject* fan = world.CreateObject("Fan");
    fan->AddComponent<NavMeshObstacle>();
    block->GetGameObject().GetTransform().SetParent(&fan->GetTransform());
    ASSERT_TRUE(nav->Rebuild());
    ASSERT_TRUE(nav->CalculatePath(start, goal, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    EXPECT_LT(path.Length(), 10.5f);  // straight through the gap
}

TEST(NavHouse, ChaserReaimingEveryFrameKeepsItsPath) {
    // A furnished two-storey house: paths long enough that Detour needs several frames to
    // find one. Asking for a new path every frame would never let it finish.
    Log::SetConsole(false);
    World world;
    auto* nav = world.AddSystem(std::make_unique<NavigationSystem>(world));
    testing_support::BuildHouse(world);
    ASSERT_TRUE(nav->Rebuild());
    GameObject* chaser = world.CreateObject("Chaser");
    chaser->GetTransform().SetPosition(testing_support::HouseRoutes[1][0]);
    auto* agent = chaser->AddComponent<NavMeshAgent>();
    agent->speed = 5;
    // The quarry, upstairs at the far end, walks slowly away along x; the chaser re-aims
    // at it every frame.
    Vec3 quarry = testing_support::HouseRoutes[1][1];
    int frames = 0, pending = 0;
    for (int i = 0; i < 1800; ++i) {
        quarry.x = std::max(quarry.x - 0.01f, 12.0f);
        agent->SetDestination(quarry);
        world.Tick(1.0f / 60.0f);
        ++frames;
        if (agent->PathPending()) ++pending;
    }
    EXPECT_LT(pending, frames / 20);  // found once, then the path's end follows the quarry
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::Complete);
    EXPECT_LT(Flat(chaser->GetTransform().Position(), agent->Destination()), 0.1f);
    EXPECT_NEAR(chaser->GetTransform().Position().y, 3.0f, 0.2f);  // upstairs
    Log::SetConsole(true);
}

TEST_F(NavTest, AgentFacesWhereItWalks) {
    ASSERT_TRUE(nav->Rebuild());
    NavMeshAgent* agent = Agent(Vec3(0, 0, -6));
    agent->GetTransform().SetEulerAngles(Vec3(0, 90, 0));  // facing +x
    agent->angularSpeed = 90;
    agent->SetDestination(Vec3(0, 0, 6));  // straight along +z
    Run(0.5f);
    // Turning at 90 degrees a second, half a second turns it half way.
    EXPECT_NEAR(Math::Angle(agent->GetTransform().Forward(), Math::Forward), 45.0f, 5.0f);
    Run(1.0f);
    EXPECT_LT(Math::Angle(agent->GetTransform().Forward(), Math::Forward), 1.0f);
    EXPECT_NEAR(agent->GetTransform().Position().x, 0.0f, 0.05f);
}

TEST_F(NavTest, UnreachableGoalIsAnsweredAndTheAgentGoesAsNearAsItCan) {
    // A platform 3 m up with no way onto it.
    Box("Platform", Vec3(6, 2.75f, 0), Vec3(4, 0.5f, 4));
    ASSERT_TRUE(nav->Rebuild());
    const Vec3 onPlatform(6, 3, 0);

    NavMeshPath path;
    EXPECT_FALSE(nav->CalculatePath(Vec3(-6, 0, 0), onPlatform, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Partial);

    NavMeshAgent* agent = Agent(Vec3(-6, 0, 0));
    NavMeshPath own;
    EXPECT_FALSE(agent->CalculatePath(onPlatform, own));
    EXPECT_TRUE(agent->SetDestination(onPlatform));
    Run(8);
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::Partial);
    EXPECT_FLOAT_EQ(glm::length(agent->Velocity()), 0.0f);  // it has given up, not stuck walking
    EXPECT_LT(agent->GetTransform().Position().y, 0.5f);    // still on the floor
    EXPECT_LT(Flat(agent->GetTransform().Position(), Vec3(6, 0, 0)), 2.6f);  // under the platform's reach

    // Nothing walkable anywhere near: no path at all, and the agent stays where it is.
    EXPECT_FALSE(nav->CalculatePath(Vec3(-6, 0, 0), Vec3(200, 0, 200), path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Invalid);
    const Vec3 before = agent->GetTransform().Position();
    EXPECT_FALSE(agent->SetDestination(Vec3(200, 50, 200)));
    Run(1);
    EXPECT_LT(glm::distance(agent->GetTransform().Position(), before), 1e-4f);
}

TEST_F(NavTest, GoalOffTheMeshSendsTheAgentToTheNearestPointOnIt) {
    Box("Pillar", Vec3(0, 1.5f, 5), Vec3(2, 3, 2));  // too tall to stand on
    ASSERT_TRUE(nav->Rebuild());
    const float r = 0.5f;  // the default agent radius keeps that much from edges
    struct Case {
        const char* what;
        Vec3 goal;
        Vec3 expected;
    } cases[] = {
        {"beyond the floor's edge", Vec3(14, 0, 0), Vec3(10 - r, 0, 0)},
        {"in the air above the floor", Vec3(-3, 1.5f, -3), Vec3(-3, 0, -3)},
        {"inside a pillar, nearest face", Vec3(0, 0, 5.8f), Vec3(0, 0, 6 + r)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavMeshAgent* agent = Agent(Vec3(0, 0, -2));
        ASSERT_TRUE(agent->SetDestination(c.goal));
        EXPECT_LT(Flat(agent->Destination(), c.expected), 0.3f);
        NavMeshPath path;
        EXPECT_TRUE(agent->CalculatePath(c.goal, path));
        Run(6);
        EXPECT_LT(Flat(agent->GetTransform().Position(), c.expected), 0.3f);
        world.Destroy(&agent->GetGameObject());
    }
}

TEST_F(NavTest, AgentHaltsAtItsStoppingDistance) {
    ASSERT_TRUE(nav->Rebuild());
    for (float stopping : {0.0f, 0.2f, 1.3f, 3.0f}) {
        SCOPED_TRACE(stopping);
        NavMeshAgent* agent = Agent(Vec3(-8, 0, 0));
        agent->stoppingDistance = stopping;
        agent->SetDestination(Vec3(4, 0, 0));
        Run(6);
        const float gap = Flat(agent->GetTransform().Position(), Vec3(4, 0, 0));
        EXPECT_LE(gap, stopping + 0.06f);
        EXPECT_GE(gap, stopping - 0.12f);  // one frame's walk past the mark at most
        EXPECT_FLOAT_EQ(glm::length(agent->Velocity()), 0.0f);
        EXPECT_NEAR(agent->RemainingDistance(), gap, 0.06f);
        EXPECT_TRUE(agent->HasPath());
        world.Destroy(&agent->GetGameObject());
    }
}

TEST_F(NavTest, GoalsSnapToTheStoreyTheyAreOn) {
    // An upper floor 3 m up over x in [0, 10], with a ramp from the ground floor at z = -8.
    Box("Upper", Vec3(5, 2.85f, 0), Vec3(10, 0.3f, 20));
    Box("Ramp", Vec3(-3.5f, 1.45f, -8), Vec3(7.7f, 0.2f, 3))->GetTransform().SetEulerAngles(
        Vec3(0, 0, std::atan2(3.0f, 7.0f) * Math::Rad2Deg));
    ASSERT_TRUE(nav->Rebuild());
    struct Case {
        const char* what;
        Vec3 goal;
        float floor;  // the height it must snap to
    } cases[] = {
        {"just above the upper floor", Vec3(5, 3.3f, 4), 3},
        {"a metre above the upper floor", Vec3(5, 4.0f, 4), 3},
        {"head height above the upper floor", Vec3(5, 4.8f, 4), 3},
        {"on the ground under the upper floor", Vec3(5, 0.2f, 4), 0},
        {"a metre above the ground under it", Vec3(5, 1.0f, 4), 0},
        {"on the ground away from it", Vec3(-5, 0.5f, 4), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavMeshAgent* agent = Agent(Vec3(-5, 0, 4));
        ASSERT_TRUE(agent->SetDestination(c.goal));
        EXPECT_NEAR(agent->Destination().y, c.floor, 0.2f);
        EXPECT_LT(Flat(agent->Destination(), c.goal), 0.01f);
        NavMeshPath path;
        ASSERT_TRUE(nav->CalculatePath(Vec3(-5, 0, 4), c.goal, path));
        EXPECT_NEAR(path.corners.back().y, c.floor, 0.2f);
        world.Destroy(&agent->GetGameObject());
    }
}

TEST_F(NavTest, ArrivedAgentStaysHaltedWithItsPath) {
    ASSERT_TRUE(nav->Rebuild());
    NavMeshAgent* agent = Agent(Vec3(-8, 0, 0));
    agent->stoppingDistance = 1;
    agent->SetDestination(Vec3(4, 0, 0));
    // The first frame it reports standing still is where it stays: no braking run-out.
    bool halted = false;
    Vec3 where(0);
    Run(6, [&] {
        if (!halted && agent->HasPath() && glm::length(agent->Velocity()) == 0.0f) {
            halted = true;
            where = agent->GetTransform().Position();
        }
    });
    ASSERT_TRUE(halted);
    const Vec3 end = agent->GetTransform().Position();
    EXPECT_LT(glm::distance(end, where), 1e-4f);
    // Within one frame's walk (6 cm at full speed) inside the stopping distance.
    const float gap = Flat(end, Vec3(4, 0, 0));
    EXPECT_LE(gap, 1.0f + 1e-3f);
    EXPECT_GE(gap, 1.0f - 0.07f);
    EXPECT_TRUE(agent->HasPath());
    EXPECT_FALSE(agent->PathPending());
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::Complete);
    EXPECT_NEAR(agent->RemainingDistance(), gap, 0.01f);
}

TEST_F(NavTest, StoppedAgentHoldsAndResumesToTheSameGoal) {
    ASSERT_TRUE(nav->Rebuild());
    NavMeshAgent* agent = Agent(Vec3(-8, 0, 0));
    agent->SetDestination(Vec3(8, 0, 0));
    Run(1);
    EXPECT_GT(glm::length(agent->Velocity()), 1.0f);
    agent->isStopped = true;
    Run(0.05f);
    const Vec3 held = agent->GetTransform().Position();
    EXPECT_FLOAT_EQ(glm::length(agent->Velocity()), 0.0f);
    Run(2);
    EXPECT_LT(glm::distance(agent->GetTransform().Position(), held), 1e-4f);
    EXPECT_LT(held.x, 0.0f);  // it really stopped on the way

    agent->isStopped = false;
    Run(8);
    EXPECT_LT(Flat(agent->GetTransform().Position(), Vec3(8, 0, 0)), 0.1f);
}

TEST_F(NavTest, NothingWalksWhileTimeStandsStill) {
    ASSERT_TRUE(nav->Rebuild());
    NavMeshAgent* agent = Agent(Vec3(-8, 0, 0));
    agent->SetDestination(Vec3(8, 0, 0));
    Run(0.5f);
    const Vec3 before = agent->GetTransform().Position();
    world.GetTime().SetTimeScale(0);
    Run(1);
    world.GetTime().SetTimeScale(1);
    EXPECT_LT(glm::distance(agent->GetTransform().Position(), before), 1e-4f);
}

TEST_F(NavTest, WarpAndHandMovesPutTheAgentElsewhere) {
    ASSERT_TRUE(nav->Rebuild());
    NavMeshAgent* agent = Agent(Vec3(-8, 0, 0));
    Run(0.1f);
    ASSERT_TRUE(agent->Warp(Vec3(3, 1, 3)));
    EXPECT_LT(Flat(agent->GetTransform().Position(), Vec3(3, 0, 3)), 1e-3f);
    EXPECT_NEAR(agent->GetTransform().Position().y, 0.0f, 0.15f);  // on the floor, not in the air
    EXPECT_FALSE(agent->HasPath());

    agent->GetTransform().SetPosition(Vec3(-2, 0, 7));
    agent->SetDestination(Vec3(-2, 0, 9));
    Run(2);
    EXPECT_LT(Flat(agent->GetTransform().Position(), Vec3(-2, 0, 9)), 0.1f);

    // Moved away by hand after arriving, it walks back to the same goal.
    agent->GetTransform().SetPosition(Vec3(-2, 0, 4));
    Run(2);
    EXPECT_LT(Flat(agent->GetTransform().Position(), Vec3(-2, 0, 9)), 0.1f);
}

TEST_F(NavTest, RebuildIsDeterministicAndFollowsTheGeometry) {
    Wall();
    ASSERT_TRUE(nav->Rebuild());
    const std::vector<unsigned char> first(nav->Mesh()->Data().begin(), nav->Mesh()->Data().end());
    ASSERT_TRUE(nav->Rebuild());
    const auto again = nav->Mesh()->Data();
    EXPECT_TRUE(std::equal(first.begin(), first.end(), again.begin(), again.end()));

    // A second world with the same scene builds the same mesh.
    {
        World other;
        auto* otherNav = other.AddSystem(std::make_unique<NavigationSystem>(other));
        for (const Vec3& c : {Vec3(0, -0.25f, 0), Vec3(0, 1, 0)}) {
            GameObject* o = other.CreateObject("Box");
            o->GetTransform().SetPosition(c);
            o->AddComponent<SolidBox>()->size = c.y < 0 ? Vec3(20, 0.5f, 20) : Vec3(0.4f, 2, 12);
        }
        ASSERT_TRUE(otherNav->Rebuild());
        const auto data = otherNav->Mesh()->Data();
        EXPECT_TRUE(std::equal(first.begin(), first.end(), data.begin(), data.end()));
    }

    // Taking the wall away and rebuilding opens the straight way; an agent on the way keeps going.
    NavMeshAgent* agent = Agent(Vec3(-5, 0, 0));
    agent->SetDestination(Vec3(5, 0, 0));
    Run(0.5f);
    world.Find("Wall")->SetActive(false);
    ASSERT_TRUE(nav->Rebuild());
    NavMeshPath path;
    ASSERT_TRUE(nav->CalculatePath(Vec3(-5, 0, 0), Vec3(5, 0, 0), path));
    EXPECT_EQ(path.corners.size(), 2u);
    Run(8);
    EXPECT_LT(Flat(agent->GetTransform().Position(), Vec3(5, 0, 0)), 0.1f);
}

TEST_F(NavTest, SceneSettingsSizeTheAgentsTheMeshIsBuiltFor) {
    // A wall with a 1 m gap at z in [-0.5, 0.5].
    Box("WallA", Vec3(0, 1, -3.5f), Vec3(0.4f, 2, 6));
    Box("WallB", Vec3(0, 1, 3.5f), Vec3(0.4f, 2, 6));
    Box("Edge", Vec3(0, 1, 8), Vec3(0.4f, 2, 4));  // keep the ends closed
    Box("Edge2", Vec3(0, 1, -8), Vec3(0.4f, 2, 4));
    struct Case {
        float radius;
        bool throughGap;
    } cases[] = {{0.3f, true}, {0.6f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        world.SceneSettings()["navigation"] = {{"agentRadius", c.radius}};
        ASSERT_TRUE(nav->Rebuild());
        EXPECT_FLOAT_EQ(nav->Mesh()->Settings().agentRadius, c.radius);
        NavMeshPath path;
        EXPECT_EQ(nav->CalculatePath(Vec3(-4, 0, 0), Vec3(4, 0, 0), path), c.throughGap);
    }

    // Either partition finds the way through the gap, each with its own polygons.
    std::vector<std::vector<unsigned char>> meshes;
    for (const char* partition : {"watershed", "monotone"}) {
        SCOPED_TRACE(partition);
        world.SceneSettings()["navigation"] = {{"agentRadius", 0.3}, {"partition", partition}};
        ASSERT_TRUE(nav->Rebuild());
        NavMeshPath path;
        EXPECT_TRUE(nav->CalculatePath(Vec3(-4, 0, 0), Vec3(4, 0, 0), path));
        meshes.emplace_back(nav->Mesh()->Data().begin(), nav->Mesh()->Data().end());
    }
    EXPECT_NE(meshes[0], meshes[1]);

    LogCapture log;
    world.SceneSettings()["navigation"] = {{"agentSlope", 120}, {"agentHeight", "tall"}};
    ASSERT_TRUE(nav->Rebuild());
    EXPECT_FLOAT_EQ(nav->Mesh()->Settings().agentSlope, 45.0f);
    EXPECT_FLOAT_EQ(nav->Mesh()->Settings().agentHeight, 2.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "agentSlope"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "agentHeight"));
}

TEST_F(NavTest, AgentWithoutAMeshLogsOnceAndStaysPut) {
    world.Find("Floor")->GetComponent<SolidBox>()->walkable = false;
    LogCapture log;
    EXPECT_FALSE(nav->Rebuild());
    NavMeshAgent* agent = Agent(Vec3(1, 0, 1));
    for (int i = 0; i < 30; ++i) {
        EXPECT_FALSE(agent->SetDestination(Vec3(5, 0, 5)));
        world.Tick(1.0f / 60.0f);
    }
    NavMeshPath path;
    EXPECT_FALSE(agent->CalculatePath(Vec3(5, 0, 5), path));
    EXPECT_EQ(agent->GetTransform().Position(), Vec3(1, 0, 1));
    EXPECT_EQ(log.Count(LogLevel::Warning, "NavMeshAgent on 'Walker': the scene has no navigation mesh; the agent stays put"), 1);
}

TEST_F(NavTest, AgentsOnTheWayGiveEachOtherRoom) {
    ASSERT_TRUE(nav->Rebuild());
    NavMeshAgent* a = Agent(Vec3(-6, 0, 0));
    NavMeshAgent* b = Agent(Vec3(6, 0, 0.1f));
    a->SetDestination(Vec3(6, 0, 0));
    b->SetDestination(Vec3(-6, 0, 0));
    float closest = 100;
    Run(8, [&] { closest = std::min(closest, Flat(a->GetTransform().Position(), b->GetTransform().Position())); });
    EXPECT_GT(closest, 0.7f);  // two radii of 0.5, allowing for a little squeeze
    EXPECT_LT(Flat(a->GetTransform().Position(), Vec3(6, 0, 0)), 0.2f);
    EXPECT_LT(Flat(b->GetTransform().Position(), Vec3(-6, 0, 0)), 0.2f);
}

}  // namespace
