// The simulation budget of one house-sized frame: one physics step and one crowd step of a
// house of 200 static boxes (floors, a ramp, walls with doorways, furniture), 20 loose boxes,
// two agents walking between far goals and 1.2 ray casts a step (60 a second), plus the
// navigation mesh build of that house.
//
// Each is measured twice: through our layer (a World with the physics and navigation
// systems, the mesh built from the colliders, one World::Tick of 0.02 s) and on Bullet,
// Recast and DetourCrowd used directly on the same boxes, bodies, rays and agents. The
// summary printed at the end gives our time over theirs for each case.
//
// On a shared machine one run of each, one after the other, can swing the ratio by half, so
// by default every case runs seven times with the runs shuffled together (Google
// Benchmark's random interleaving), and the verdict is made on the medians.
#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "engine/EngineTypes.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include "RawAgent.h"
#include "Interleaved.h"
#include "RawNav.h"
#include "RayPattern.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float kStep = 0.02f;
constexpr float kRayLength = 10.0f;
constexpr int kWarmUpFrames = 300;  // 6 s: paths found, loose boxes asleep
constexpr int kFallFrames = 50;     // the first second after the loose boxes are let go
constexpr float kArrived = 0.05f;   // what the engine counts as arrived

// ---------------------------------------------------------------- the house, as plain data

struct Box {
    Vec3 position;
    Vec3 size;
    Quat rotation{1, 0, 0, 0};
};

struct House {
    std::vector<Box> solids;
    std::vector<Box> loose;
    RayList rays;  // origin, direction
    // Two long walks: corner to corner downstairs (through two doorways), and from the
    // west rooms up the ramp to the far end of the upper storey.
    Vec3 routes[2][2] = {{Vec3(-18, 0, 18), Vec3(18, 0, -18)}, {Vec3(-18, 0, -10), Vec3(17, 3, 18)}};

    House() {
        std::uint32_t seed = 20261223;
        auto next = [&seed](float lo, float hi) {
            seed = seed * 1664525u + 1013904223u;
            return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        auto solid = [&](Vec3 centre, Vec3 size, Vec3 euler = Vec3(0)) {
            solids.push_back({centre, size, glm::normalize(Math::Euler(euler))});
        };
        // Walls along z (at x) and along x (at z) from a to b, with 1.6 m doorways at `doors`.
        auto wall = [&](bool alongZ, float at, float a, float b, float y0, float y1, std::vector<float> doors) {
            doors.push_back(b + 0.8f);
            float from = a;
            for (float d : doors) {
                const float to = d - 0.8f, mid = (from + to) / 2, len = to - from;
                if (alongZ) solid({at, (y0 + y1) / 2, mid}, {0.2f, y1 - y0, len});
                else solid({mid, (y0 + y1) / 2, at}, {len, y1 - y0, 0.2f});
                from = d + 0.8f;
            }
        };
        solid({0, -0.25f, 0}, {40, 0.5f, 40});   // ground floor, top at 0
        solid({10, 2.85f, 0}, {20, 0.3f, 40});   // upper storey over x in [0, 20], top at 3
        solid({-3.5f, 1.45f, -18}, {7.7f, 0.2f, 3}, {0, 0, std::atan2(3.0f, 7.0f) * Math::Rad2Deg});  // ramp
        solid({0, 3, -20.1f}, {40.4f, 6, 0.2f});  // outer walls, both storeys
        solid({0, 3, 20.1f}, {40.4f, 6, 0.2f});
        solid({-20.1f, 3, 0}, {0.2f, 6, 40});
        solid({20.1f, 3, 0}, {0.2f, 6, 40});
        wall(true, -10, -20, 20, 0, 3, {-10, 5});     // west rooms
        wall(false, 0, -20, -10, 0, 3, {-15});
        wall(false, 0, -10, 0, 0, 3, {-5});
        wall(true, 0, -14, 20, 0, 2.7f, {-5, 10});    // under the upper storey's edge
        wall(false, 0, 0, 20, 3, 6, {10});            // upstairs
        const std::vector<Vec3> doors = {{-10, 0, -10}, {-10, 0, 5}, {-15, 0, 0}, {-5, 0, 0},
                                         {0, 0, -5},    {0, 0, 10},  {10, 3, 0}};
        auto clear = [&](float x, float y, float z) {
            for (const Vec3& d : doors)
                if (std::abs(d.y - y) < 1 && std::hypot(d.x - x, d.z - z) < 2.2f) return false;
            for (const auto& r : routes)
                for (const Vec3& p : r)
                    if (std::abs(p.y - y) < 1 && std::hypot(p.x - x, p.z - z) < 2.0f) return false;
            if (x > -9 && x < 3 && z < -15) return false;  // the ramp, its foot and its top
            return true;
        };
        while (solids.size() < 200) {  // tables, beds, shelves: two thirds downstairs
            const bool up = solids.size() >= 140;
            const Vec3 size(next(0.4f, 2.0f), next(0.5f, up ? 2.4f : 2.0f), next(0.4f, 2.0f));
            const float x = up ? next(1.5f, 18.5f) : next(-18.5f, 18.5f), z = next(-18.5f, 18.5f);
            const float yaw = next(0, 90);
            const float floorTop = up ? 3.0f : 0.0f;
            if (!clear(x, floorTop, z)) continue;
            solid({x, floorTop + size.y / 2, z}, size, {0, yaw, 0});
        }
        for (int i = 0; i < 20; ++i) {  // west rooms (open to the sky) and upstairs
            const bool up = i >= 12;
            const float x = up ? next(2, 18) : next(-18, -2), z = next(-18, 18);
            loose.push_back({{x, (up ? 4.5f : 1.5f) + next(0, 2), z}, Vec3(next(0.3f, 0.5f))});
        }
        for (int i = 0; i < 64; ++i) {
            const bool up = i % 3 == 0;
            const float angle = next(0, 6.2831853f);
            const Vec3 origin(up ? next(1, 19) : next(-19, 19), up ? 4.6f : 1.6f, next(-19, 19));
            rays.push_back({origin, glm::normalize(Vec3(std::cos(angle), -0.1f, std::sin(angle)))});
        }
    }

    // The boxes as world-space triangles, wound counter-clockwise seen from outside.
    std::vector<float> Triangles() const {
        std::vector<float> out;
        static constexpr int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                            {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
        for (const Box& b : solids) {
            const Vec3 h = b.size * 0.5f;
            std::array<Vec3, 8> c;
            for (int i = 0; i < 8; ++i)
                c[i] = b.position + b.rotation * Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
            for (const auto& f : faces)
                for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]}) out.insert(out.end(), {c[k].x, c[k].y, c[k].z});
        }
        return out;
    }
};

const House& TheHouse() {
    static const House house;
    return house;
}


// ---------------------------------------------------------------- through our layer

// Game-side behaviour of the frame: a lookout casting the frame's rays, and walkers
// sent back the other way when they arrive.
class Lookout : public Component {
public:
    std::uint64_t frame = 0;
    int hits = 0;
    void Update() override {
        CastRays(TheHouse().rays, frame++, [this](const Vec3& o, const Vec3& d) {
            RaycastHit hit;
            hits += Physics::Raycast(*this, o, d, hit, kRayLength);
        });
    }
};

class Walker : public Component {
public:
    Vec3 ends[2];
    int leg = 1;
    int arrivals = 0;
    void Start() override { GetComponent<NavMeshAgent>()->SetDestination(ends[leg]); }
    void Update() override {
        NavMeshAgent* agent = GetComponent<NavMeshAgent>();
        if (agent->HasPath() && !agent->PathPending() && agent->RemainingDistance() <= kArrived) {
            leg ^= 1;
            agent->SetDestination(ends[leg]);
            ++arrivals;
        }
    }
};

struct OurHouse {
    World world;
    NavigationSystem* nav = nullptr;
    std::vector<Rigidbody*> bodies;
    Walker* walkers[2] = {};
    Lookout* lookout = nullptr;

    OurHouse() {
        Log::SetConsole(false);
        RegisterEngineTypes();
        PhysicsSystem::Of(world);
        nav = world.AddSystem(std::make_unique<NavigationSystem>(world));
        const House& h = TheHouse();
        for (const Box& b : h.solids) {
            GameObject* o = world.CreateObject("Solid");
            o->GetTransform().SetPositionAndRotation(b.position, b.rotation);
            o->AddComponent<BoxCollider>()->SetSize(b.size);
        }
        for (const Box& b : h.loose) {
            GameObject* o = world.CreateObject("Loose");
            o->GetTransform().SetPosition(b.position);
            o->AddComponent<BoxCollider>()->SetSize(b.size);
            bodies.push_back(o->AddComponent<Rigidbody>());
        }
        nav->Rebuild();  // what a scene load does, from the colliders
        for (int i = 0; i < 2; ++i) {
            GameObject* o = world.CreateObject("Agent");
            o->GetTransform().SetPosition(h.routes[i][0]);
            o->AddComponent<NavMeshAgent>();
            walkers[i] = o->AddComponent<Walker>();
            walkers[i]->ends[0] = h.routes[i][0];
            walkers[i]->ends[1] = h.routes[i][1];
        }
        lookout = world.CreateObject("Lookout")->AddComponent<Lookout>();
    }
    void Frame() { world.Tick(kStep); }
    void Drop() {  // the loose boxes back where they started, at rest
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            bodies[i]->GetTransform().SetPositionAndRotation(TheHouse().loose[i].position, Quat(1, 0, 0, 0));
            bodies[i]->velocity = Vec3(0);
            bodies[i]->angularVelocity = Vec3(0);
        }
    }
    int Arrivals() const { return walkers[0]->arrivals + walkers[1]->arrivals; }
    int Hits() const { return lookout->hits; }
    int MovingBodies() const {
        return static_cast<int>(std::count_if(bodies.begin(), bodies.end(), [](const Rigidbody* rb) {
            return glm::length(rb->velocity) > 0.01f;
        }));
    }
};

// ---------------------------------------------------------------- the libraries directly

// The same world on Bullet, set up the way our layer sets it up: static boxes resting
// (their bounds are not redone every step), thin boxes with a thin margin, the same body
// settings; and the same two agents on DetourCrowd with the same parameters and the same
// avoidance rule (on only while another agent is near).
struct RawHouse {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    RawCrowd nav{BuildRawMesh(TheHouse().Triangles())};
    int agents[2] = {-1, -1};
    int leg[2] = {1, 1};
    int arrivals = 0, hits = 0;
    std::uint64_t frame = 0;

    static std::unique_ptr<btBoxShape> Shape(const Vec3& size) {
        const btVector3 half(size.x * 0.5f, size.y * 0.5f, size.z * 0.5f);
        auto shape = std::make_unique<btBoxShape>(half);
        shape->setMargin(std::min(0.04f, std::min({half.x(), half.y(), half.z()}) * 0.5f));
        return shape;
    }
    static btTransform Pose(const Vec3& p, const Quat& q) {
        return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
    }

    RawHouse() {
        dynamics.setGravity(btVector3(0, -9.81f, 0));
        dynamics.setForceUpdateAllAabbs(false);
        const House& h = TheHouse();
        for (const Box& b : h.solids) {
            auto shape = Shape(b.size);
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shape.get());
            o->setWorldTransform(Pose(b.position, b.rotation));
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            o->setActivationState(ISLAND_SLEEPING);
            dynamics.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                        btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            shapes.push_back(std::move(shape));
            statics.push_back(std::move(o));
        }
        for (const Box& b : h.loose) {
            auto shape = Shape(b.size);
            btVector3 inertia;
            shape->calculateLocalInertia(1, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape.get(), inertia);
            auto body = std::make_unique<btRigidBody>(info);
            body->setWorldTransform(Pose(b.position, Quat(1, 0, 0, 0)));
            body->setInterpolationWorldTransform(body->getWorldTransform());
            body->setDamping(0, 1 - std::exp(-0.05f));  // Rigidbody's default angular drag
            dynamics.addRigidBody(body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
            shapes.push_back(std::move(shape));
            bodies.push_back(std::move(body));
        }
        for (int i = 0; i < 2; ++i) {
            float start[3], goal[3];
            Snap(h.routes[i][0], start);
            const dtCrowdAgentParams p = RawAgentParams(false);
            agents[i] = nav.crowd->addAgent(start, &p);
            const dtPolyRef ref = Snap(h.routes[i][1], goal);
            nav.crowd->requestMoveTarget(agents[i], ref, goal);
        }
    }
    ~RawHouse() {
        for (auto& b : bodies) dynamics.removeRigidBody(b.get());
        for (auto& o : statics) dynamics.removeCollisionObject(o.get());
    }

    dtPolyRef Snap(const Vec3& p, float* out) const {
        const float half[3] = {1, 2, 1};
        dtPolyRef ref = 0;
        nav.crowd->getNavMeshQuery()->findNearestPoly(&p.x, half, nav.crowd->getFilter(0), &ref, out);
        return ref;
    }

    void Frame() {
        dynamics.stepSimulation(kStep, 0);
        CastRays(TheHouse().rays, frame++, [this](const Vec3& o, const Vec3& d) {
            const btVector3 from(o.x, o.y, o.z), to = from + btVector3(d.x, d.y, d.z) * kRayLength;
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            dynamics.rayTest(from, to, cb);
            hits += cb.hasHit();
        });
        dtCrowd& crowd = *nav.crowd;
        for (int i = 0; i < 2; ++i) {  // re-aim the ones that arrived
            const dtCrowdAgent* ag = crowd.getAgent(agents[i]);
            if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->ncorners == 0) continue;
            const float* end = ag->cornerVerts + (ag->ncorners - 1) * 3;
            const bool last = ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END;
            if (last && std::hypot(end[0] - ag->npos[0], end[1] - ag->npos[1], end[2] - ag->npos[2]) <= kArrived) {
                leg[i] ^= 1;
                float goal[3];
                const dtPolyRef ref = Snap(TheHouse().routes[i][leg[i]], goal);
                crowd.requestMoveTarget(agents[i], ref, goal);
                ++arrivals;
            }
        }
        for (int i = 0; i < 2; ++i) {
            const dtCrowdAgent* ag = crowd.getAgent(agents[i]);
            const bool near = ag->nneis > 0;
            if (near != ((ag->params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) != 0)) {
                const dtCrowdAgentParams p = RawAgentParams(near);
                crowd.updateAgentParameters(agents[i], &p);
            }
        }
        crowd.update(kStep, nullptr);
    }
    void Drop() {
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            btRigidBody& b = *bodies[i];
            b.setWorldTransform(Pose(TheHouse().loose[i].position, Quat(1, 0, 0, 0)));
            b.setInterpolationWorldTransform(b.getWorldTransform());
            b.setLinearVelocity(btVector3(0, 0, 0));
            b.setAngularVelocity(btVector3(0, 0, 0));
            b.activate(true);
            dynamics.updateSingleAabb(&b);
        }
    }
    int Arrivals() const { return arrivals; }
    int Hits() const { return hits; }
    int MovingBodies() const {
        return static_cast<int>(std::count_if(bodies.begin(), bodies.end(), [](const auto& b) {
            return b->getLinearVelocity().length() > 0.01f;
        }));
    }
};

// ---------------------------------------------------------------- the frame benchmarks

// What the frames did, as rates, so both sides can be compared whatever their iteration
// counts: arrivals per 1000 frames, the share of rays that hit, and (settled only) how many
// loose boxes still move.
template <class H>
void Counters(benchmark::State& state, const H& h, bool settled) {
    const double frames = static_cast<double>(kWarmUpFrames + state.iterations());
    state.counters["arrivalsPer1kFrames"] = 1000.0 * h.Arrivals() / frames;
    state.counters["rayHitRate"] = h.Hits() / (frames * 1.2);
    if (settled) state.counters["movingBodies"] = h.MovingBodies();
}

// Settled: the loose boxes have landed and sleep (most of a house's time); the agents walk.
template <class H>
void Settled(benchmark::State& state) {
    auto h = std::make_unique<H>();
    for (int i = 0; i < kWarmUpFrames; ++i) h->Frame();
    for (auto _ : state) h->Frame();
    Counters(state, *h, true);
}

// Falling: frames of the first second after the loose boxes are let go (they are put back
// every 50 frames); the agents walk on meanwhile.
template <class H>
void Falling(benchmark::State& state) {
    auto h = std::make_unique<H>();
    for (int i = 0; i < kWarmUpFrames; ++i) h->Frame();
    std::int64_t n = 0;
    for (auto _ : state) {
        if (n++ % kFallFrames == 0) h->Drop();
        h->Frame();
    }
    Counters(state, *h, false);
}

void BM_Frame_Settled_Raw(benchmark::State& s) { Settled<RawHouse>(s); }
void BM_Frame_Settled_Layer(benchmark::State& s) { Settled<OurHouse>(s); }
void BM_Frame_Falling_Raw(benchmark::State& s) { Falling<RawHouse>(s); }
void BM_Frame_Falling_Layer(benchmark::State& s) { Falling<OurHouse>(s); }
BENCHMARK(BM_Frame_Settled_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Settled_Layer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Falling_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Falling_Layer)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- the mesh build

void BM_NavMeshBuild_Raw(benchmark::State& state) {
    const std::vector<float> triangles = TheHouse().Triangles();
    int polygons = BuildRawMesh(triangles)->polygons;  // warm, as the layer's first build is
    for (auto _ : state) {
        RawCrowd nav(BuildRawMesh(triangles));  // what the crowd needs, as our rebuild makes it
        polygons = nav.mesh->polygons;
    }
    state.counters["polygons"] = polygons;
    state.counters["triangles"] = static_cast<double>(triangles.size() / 9);
}

void BM_NavMeshBuild_Layer(benchmark::State& state) {
    OurHouse h;
    for (auto _ : state) benchmark::DoNotOptimize(h.nav->Rebuild());
    state.counters["polygons"] = h.nav->Mesh()->PolygonCount();
    NavMeshPath path;
    const auto& r = TheHouse().routes;
    // 1 when both walks are complete paths (the doorways and the ramp are open).
    state.counters["routesComplete"] =
        h.nav->CalculatePath(r[0][0], r[0][1], path) && h.nav->CalculatePath(r[1][0], r[1][1], path);
    // 1 when Recast used directly makes the same mesh from the same boxes.
    const auto raw = BuildRawMesh(TheHouse().Triangles());
    const auto ours = h.nav->Mesh()->Data();
    state.counters["sameAsRaw"] = std::equal(ours.begin(), ours.end(), raw->bytes.begin(), raw->bytes.end());
}
BENCHMARK(BM_NavMeshBuild_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavMeshBuild_Layer)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the summary

// Shows the runs as usual and keeps each case's CPU times, for the ratios at the end.
class Summary : public InterleavedTimes {
public:
    void Print() const override {
        std::printf("\nSummary (median CPU time of the interleaved repetitions; targets: frame %.1f ms, build %.0f ms, "
                    "layer/raw %.1fx)\n",
                    kFrameTarget * 1e3, kBuildTarget * 1e3, kRatioTarget);
        for (const char* c : {"Frame_Settled", "Frame_Falling", "NavMeshBuild"}) {
            const std::vector<double> ours = Times("BM_" + std::string(c) + "_Layer");
            const std::vector<double> raw = Times("BM_" + std::string(c) + "_Raw");
            if (ours.empty() || raw.empty()) continue;
            const bool build = std::string(c) == "NavMeshBuild";
            const double scale = build ? 1e3 : 1e6;  // ms for the build, us for a frame
            const char* unit = build ? "ms" : "us";
            const double layer = Median(ours), bare = Median(raw), ratio = layer / bare;
            const std::size_t runs = std::min(ours.size(), raw.size());
            std::printf("  %-14s layer %9.1f %s (%s)   raw %9.1f %s   layer/raw %.2fx over %zu runs each: ", c,
                        layer * scale, unit, layer < (build ? kBuildTarget : kFrameTarget) ? "within target" : "OVER TARGET",
                        bare * scale, unit, ratio, runs);
            if (runs < kMinRuns) std::printf("too few runs for a verdict (at least %zu)\n", kMinRuns);
            else std::printf("%s %.1fx\n", ratio <= kRatioTarget ? "within" : "OVER", kRatioTarget);
        }
    }

    static constexpr double kFrameTarget = 0.3e-3, kBuildTarget = 0.1, kRatioTarget = 1.2;
    static constexpr std::size_t kMinRuns = 5;
};

}  // namespace

int main(int argc, char** argv) {
    Summary summary;
    return RunInterleaved(argc, argv, summary);
}
