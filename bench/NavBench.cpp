// Navigation in a house-sized scene: a 40 x 40 m ground floor, an upper storey over half
// of it reached by a ramp, 200 boxes of furniture and walls, two agents walking back and
// forth between far corners. Measures the mesh build, a crowd step through our layer, and
// the same crowd stepped by DetourCrowd directly (the layer's overhead is their ratio).
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/platform/Log.h"
#include "support/HouseScene.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "RawAgent.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace engine;

namespace {

constexpr float Dt = 1.0f / 60.0f;

struct House {
    World world;
    NavigationSystem* nav = nullptr;
    House() {
        Log::SetConsole(false);
        nav = world.AddSystem(std::make_unique<NavigationSystem>(world));
        testing_support::BuildHouse(world);
    }
};

using testing_support::HouseRoutes;

void BM_NavMeshBuildHouse(benchmark::State& state) {
    House house;
    for (auto _ : state) benchmark::DoNotOptimize(house.nav->Rebuild());
    state.counters["polygons"] = house.nav->Mesh()->PolygonCount();
    // 1 when both walks can be completed (the upper storey is reachable by the ramp).
    NavMeshPath path;
    state.counters["routesComplete"] = house.nav->CalculatePath(HouseRoutes[0][0], HouseRoutes[0][1], path) &&
                                       house.nav->CalculatePath(HouseRoutes[1][0], HouseRoutes[1][1], path);
    state.counters["upstairsPath_m"] = path.Length();
}
BENCHMARK(BM_NavMeshBuildHouse)->Unit(benchmark::kMillisecond);

void BM_CrowdStepEngine(benchmark::State& state) {
    House house;
    house.nav->Rebuild();
    NavMeshAgent* agents[2];
    int leg[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        GameObject* o = house.world.CreateObject("Agent");
        o->GetTransform().SetPosition(HouseRoutes[i][0]);
        agents[i] = o->AddComponent<NavMeshAgent>();
        agents[i]->SetDestination(HouseRoutes[i][1]);
        leg[i] = 1;
    }
    int arrivals = 0;
    for (auto _ : state) {
        house.nav->Update(Dt);
        for (int i = 0; i < 2; ++i) {
            NavMeshAgent& a = *agents[i];
            if (!a.PathPending() && glm::length(a.Velocity()) == 0.0f) {
                leg[i] ^= 1;
                a.SetDestination(HouseRoutes[i][leg[i]]);
                ++arrivals;
            }
        }
    }
    state.counters["arrivals"] = arrivals;
}
BENCHMARK(BM_CrowdStepEngine)->Unit(benchmark::kMicrosecond);

// The same crowd without our layer: the same mesh, agent settings and avoidance rule
// (avoidance only while another agent is near), driven by hand.
void DetourCrowdStep(benchmark::State& state, bool alwaysAvoid) {
    House house;
    house.nav->Rebuild();
    dtNavMesh* mesh = house.nav->Mesh()->Detour();
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(128, 1.0f, mesh);
    dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 1;
    crowd->setObstacleAvoidanceParams(0, &avoid);
    const dtQueryFilter* filter = crowd->getFilter(0);
    const dtNavMeshQuery* query = crowd->getNavMeshQuery();
    const float half[3] = {1, 2, 1};
    auto target = [&](const Vec3& p, float* out) {
        dtPolyRef ref = 0;
        query->findNearestPoly(&p.x, half, filter, &ref, out);
        return ref;
    };
    int idx[2], leg[2] = {1, 1};
    for (int i = 0; i < 2; ++i) {
        float start[3], goal[3];
        target(HouseRoutes[i][0], start);
        const dtCrowdAgentParams p = RawAgentParams(alwaysAvoid);
        idx[i] = crowd->addAgent(start, &p);
        const dtPolyRef ref = target(HouseRoutes[i][1], goal);
        crowd->requestMoveTarget(idx[i], ref, goal);
    }
    int arrivals = 0;
    for (auto _ : state) {
        for (int i = 0; i < 2 && !alwaysAvoid; ++i) {
            dtCrowdAgent* ag = crowd->getEditableAgent(idx[i]);
            const bool near = ag->nneis > 0;
            if (near != ((ag->params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) != 0)) {
                const dtCrowdAgentParams p = RawAgentParams(near);
                crowd->updateAgentParameters(idx[i], &p);
            }
        }
        crowd->update(Dt, nullptr);
        for (int i = 0; i < 2; ++i) {
            const dtCrowdAgent* ag = crowd->getAgent(idx[i]);
            if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->ncorners == 0) continue;
            const float* end = ag->cornerVerts + (ag->ncorners - 1) * 3;
            const bool last = ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END;
            const float dx = end[0] - ag->npos[0], dz = end[2] - ag->npos[2];
            if (last && dx * dx + dz * dz < 0.05f * 0.05f) {
                leg[i] ^= 1;
                float goal[3];
                const dtPolyRef ref = target(HouseRoutes[i][leg[i]], goal);
                crowd->requestMoveTarget(idx[i], ref, goal);
                ++arrivals;
            }
        }
    }
    state.counters["arrivals"] = arrivals;
    dtFreeCrowd(crowd);
}

void BM_CrowdStepDetourDirect(benchmark::State& state) { DetourCrowdStep(state, false); }
BENCHMARK(BM_CrowdStepDetourDirect)->Unit(benchmark::kMicrosecond);

// For reference: Detour's usual set-up with avoidance on all the time.
void BM_CrowdStepDetourAlwaysAvoiding(benchmark::State& state) { DetourCrowdStep(state, true); }
BENCHMARK(BM_CrowdStepDetourAlwaysAvoiding)->Unit(benchmark::kMicrosecond);

}  // namespace
