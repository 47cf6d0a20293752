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
using testing_support::SolidBox;

// A three-storey house of 14 x 11 m (floors at 0, 3 and 6 m; rooms behind walls with
// doorways; furniture; a stair ramp from each storey to the next through a hole in the floor
// above) in a 30 x 25 m garden with trees, a well and a garage beside the house.
const Vec3 StoreyRoute[2] = {Vec3(-14, 0, 11.5f), Vec3(-6, 6, -4.5f)};  // garden corner, top storey

void BuildStoreyHouse(World& world) {
    auto box = [&](Vec3 lo, Vec3 hi, float yaw = 0) {
        GameObject* o = world.CreateObject("Box");
        o->GetTransform().SetPosition((lo + hi) * 0.5f);
        o->GetTransform().SetEulerAngles(Vec3(0, yaw, 0));
        o->AddComponent<SolidBox>()->size = hi - lo;
    };
    auto ramp = [&](float x0, float x1, float z0, float z1, float y0, float y1) {
        const float run = x1 - x0, rise = y1 - y0;
        GameObject* o = world.CreateObject("Stairs");
        o->GetTransform().SetPosition(Vec3((x0 + x1) / 2, (y0 + y1) / 2 - 0.1f, (z0 + z1) / 2));
        o->GetTransform().SetEulerAngles(Vec3(0, 0, std::atan2(rise, run) * Math::Rad2Deg));
        o->AddComponent<SolidBox>()->size = Vec3(std::hypot(run, rise) + 0.4f, 0.2f, z1 - z0);
    };
    box({-15, -0.5f, -12.5f}, {15, 0, 12.5f});  // the garden, and the ground floor's floor
    // Outer walls, all storeys, a front door at x in [-5, -3.4].
    box({-7.2f, 0, -5.7f}, {-5, 9, -5.5f});
    box({-3.4f, 0, -5.7f}, {7.2f, 9, -5.5f});
    box({-5, 2.5f, -5.7f}, {-3.4f, 9, -5.5f});
    box({-7.2f, 0, 5.5f}, {7.2f, 9, 5.7f});
    box({-7.2f, 0, -5.5f}, {-7, 9, 5.5f});
    box({7, 0, -5.5f}, {7.2f, 9, 5.5f});
    // Floors at 3 and 6 m, each with the hole the ramp from below comes up through.
    box({-7, 2.7f, -3.3f}, {7, 3, 5.5f});
    box({-7, 2.7f, -5.5f}, {-1, 3, -3.3f});
    box({6, 2.7f, -5.5f}, {7, 3, -3.3f});
    ramp(-1, 6, -5.3f, -3.3f, 0, 3);
    box({-7, 5.7f, -5.5f}, {7, 6, 3.3f});
    box({-7, 5.7f, 3.3f}, {-1, 6, 5.5f});
    box({6, 5.7f, 3.3f}, {7, 6, 5.5f});
    ramp(-1, 6, 3.3f, 5.3f, 6, 3);
    std::uint32_t seed = 20261224;
    auto next = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (float y : {0.0f, 3.0f, 6.0f}) {
        // A wall across at z = 0 with two doorways, and one along at x = -2 with one.
        box({-7, y, -0.1f}, {-5, y + 2.7f, 0.1f});
        box({-3.4f, y, -0.1f}, {2, y + 2.7f, 0.1f});
        box({3.6f, y, -0.1f}, {7, y + 2.7f, 0.1f});
        box({-2.1f, y, 0.1f}, {-1.9f, y + 2.7f, 1.8f});
        box({-2.1f, y, 3.4f}, {-1.9f, y + 2.7f, 5.5f});
        for (int placed = 0; placed < 8;) {
            const Vec3 size(next(0.4f, 1.8f), next(0.4f, 1.2f), next(0.4f, 1.8f));
            // In the rooms on the left, clear of the doorways; the right half holds the stairs.
            const float x = next(-6.2f, -3.0f), z = next(-4.7f, 4.7f);
            if (std::abs(z) < 1.6f || (std::abs(x + 4.2f) < 1.6f && z < -3.5f)) continue;
            box(Vec3(x, y, z) - size * Vec3(0.5f, 0, 0.5f), Vec3(x, y, z) + size * Vec3(0.5f, 1, 0.5f), next(0, 90));
            ++placed;
        }
    }
    // The garage: three walls, an open front towards the house, a roof.
    box({9, 0, -5.2f}, {15, 2.6f, -5}), box({9, 0, 3}, {15, 2.6f, 3.2f}), box({14.8f, 0, -5}, {15, 2.6f, 3});
    box({9, 2.6f, -5.2f}, {15, 2.8f, 3.2f});
    box({10.5f, 0, -3}, {13.5f, 1.4f, 1});  // the car
    // The garden: trees and a well.
    for (int i = 0; i < 12; ++i) {
        const float x = next(-14, 14), z = next(6.5f, 12);
        box({x - 0.2f, 0, z - 0.2f}, {x + 0.2f, 4, z + 0.2f});
    }
    box({-12, 0, -10}, {-10.5f, 0.8f, -8.5f});
}

struct StoreyHouse {
    World world;
    NavigationSystem* nav = nullptr;
    StoreyHouse() {
        Log::SetConsole(false);
        nav = world.AddSystem(std::make_unique<NavigationSystem>(world));
        BuildStoreyHouse(world);
    }
};

void BM_NavMeshBuildStoreyHouse(benchmark::State& state) {
    StoreyHouse house;
    for (auto _ : state) benchmark::DoNotOptimize(house.nav->Rebuild());
    state.counters["polygons"] = house.nav->Mesh()->PolygonCount();
    NavMeshPath path;
    state.counters["routeComplete"] = house.nav->CalculatePath(StoreyRoute[0], StoreyRoute[1], path);
    state.counters["route_m"] = path.Length();
}
BENCHMARK(BM_NavMeshBuildStoreyHouse)->Unit(benchmark::kMillisecond);

// A path from the garden's far corner up both stairs to the top storey's far room.
void BM_PathAcrossStoreyHouse(benchmark::State& state) {
    StoreyHouse house;
    house.nav->Rebuild();
    NavMeshPath path;
    for (auto _ : state) benchmark::DoNotOptimize(house.nav->CalculatePath(StoreyRoute[0], StoreyRoute[1], path));
    state.counters["corners"] = static_cast<double>(path.corners.size());
    state.counters["complete"] = path.status == NavMeshPathStatus::Complete;
}
BENCHMARK(BM_PathAcrossStoreyHouse)->Unit(benchmark::kMicrosecond);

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
            const dtCrowdAgent* ag = crowd->getAgent(idx[i]);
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
