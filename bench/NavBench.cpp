// Navigation in a house-sized scene: a 40 x 40 m ground floor, an upper storey over half
// of it reached by a ramp, 200 boxes of furniture and walls, two agents walking back and
// forth between far corners. Measures the mesh build, a crowd step through our layer, and
// the same crowd stepped by DetourCrowd directly (the layer's overhead is their ratio).
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/platform/Log.h"
#include "support/SolidBox.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>

using namespace engine;
using testing_support::SolidBox;

namespace {

constexpr float Dt = 1.0f / 60.0f;

struct House {
    World world;
    NavigationSystem* nav = nullptr;

    House() {
        Log::SetConsole(false);
        nav = world.AddSystem(std::make_unique<NavigationSystem>(world));
        Box(Vec3(0, -0.25f, 0), Vec3(40, 0.5f, 40), Vec3(0));    // ground floor, top at 0
        Box(Vec3(10, 2.85f, 0), Vec3(20, 0.3f, 40), Vec3(0));    // upper storey over x in [0, 20], top at 3
        const float rise = std::atan2(3.0f, 7.0f) * Math::Rad2Deg;  // ramp from x = -7 up to the storey at x = 0
        Box(Vec3(-3.5f, 1.45f, -18), Vec3(7.7f, 0.2f, 3), Vec3(0, 0, rise));
        // 200 boxes from a fixed sequence: 130 downstairs (clear of the ramp), 70 upstairs.
        std::uint32_t seed = 12345;
        auto next = [&](float lo, float hi) {
            seed = seed * 1664525u + 1013904223u;
            return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (int placed = 0; placed < 200;) {
            const bool up = placed >= 130;
            const Vec3 size(next(0.4f, 2.0f), next(0.5f, 2.4f), next(0.4f, 2.0f));
            const float x = up ? next(1.5f, 18.5f) : next(-18.5f, 18.5f);
            const float z = next(-18.5f, 18.5f);
            if (!up && x > -9 && x < 1 && z < -15) continue;  // the ramp and its foot
            const float floorTop = up ? 3.0f : 0.0f;
            Box(Vec3(x, floorTop + size.y * 0.5f, z), size, Vec3(0, next(0, 90), 0));
            ++placed;
        }
    }
    void Box(const Vec3& centre, const Vec3& size, const Vec3& euler) {
        GameObject* o = world.CreateObject("Box");
        o->GetTransform().SetPosition(centre);
        o->GetTransform().SetEulerAngles(euler);
        o->AddComponent<SolidBox>()->size = size;
    }
};

// Two walks: corner to corner downstairs, and from downstairs to the far end upstairs.
const Vec3 Routes[2][2] = {
    {Vec3(-18, 0, 18), Vec3(18, 0, -18)},
    {Vec3(-18, 0, -10), Vec3(17, 3, 18)},
};

void BM_NavMeshBuildHouse(benchmark::State& state) {
    House house;
    for (auto _ : state) benchmark::DoNotOptimize(house.nav->Rebuild());
    state.counters["polygons"] = house.nav->Mesh()->PolygonCount();
    // 1 when both walks can be completed (the upper storey is reachable by the ramp).
    NavMeshPath path;
    state.counters["routesComplete"] = house.nav->CalculatePath(Routes[0][0], Routes[0][1], path) &&
                                       house.nav->CalculatePath(Routes[1][0], Routes[1][1], path);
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
        o->GetTransform().SetPosition(Routes[i][0]);
        agents[i] = o->AddComponent<NavMeshAgent>();
        agents[i]->SetDestination(Routes[i][1]);
        leg[i] = 1;
    }
    int arrivals = 0;
    for (auto _ : state) {
        house.nav->Update(Dt);
        for (int i = 0; i < 2; ++i) {
            NavMeshAgent& a = *agents[i];
            if (!a.PathPending() && glm::length(a.Velocity()) == 0.0f) {
                leg[i] ^= 1;
                a.SetDestination(Routes[i][leg[i]]);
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
    auto params = [&](bool avoidNow) {
        dtCrowdAgentParams p{};
        p.radius = 0.5f;
        p.height = 2.0f;
        p.maxAcceleration = 8.0f;
        p.maxSpeed = 3.5f;
        p.collisionQueryRange = p.radius * 12.0f;
        p.pathOptimizationRange = p.radius * 30.0f;
        p.separationWeight = 2.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS |
                        DT_CROWD_OPTIMIZE_TOPO | (avoidNow ? DT_CROWD_OBSTACLE_AVOIDANCE : 0);
        return p;
    };
    auto target = [&](const Vec3& p, float* out) {
        dtPolyRef ref = 0;
        query->findNearestPoly(&p.x, half, filter, &ref, out);
        return ref;
    };
    int idx[2], leg[2] = {1, 1};
    for (int i = 0; i < 2; ++i) {
        float start[3], goal[3];
        target(Routes[i][0], start);
        const dtCrowdAgentParams p = params(alwaysAvoid);
        idx[i] = crowd->addAgent(start, &p);
        const dtPolyRef ref = target(Routes[i][1], goal);
        crowd->requestMoveTarget(idx[i], ref, goal);
    }
    int arrivals = 0;
    for (auto _ : state) {
        for (int i = 0; i < 2 && !alwaysAvoid; ++i) {
            dtCrowdAgent* ag = crowd->getEditableAgent(idx[i]);
            const bool near = ag->nneis > 0;
            if (near != ((ag->params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) != 0)) {
                const dtCrowdAgentParams p = params(near);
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
                const dtPolyRef ref = target(Routes[i][leg[i]], goal);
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
