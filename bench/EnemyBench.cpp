// The hunters' frame in the real house, in "Hard" (Hagwen and GrandPa both walk): the game's
// logic, physics, crowd, vision and occlusion rays, animation and sound bookkeeping of one
// frame of the gameplay scene, headless, with the runner's systems but no rendering.
//
// The player is parked out in the garden; every 4 s he is put 4 m in front of one of them in
// turn, so she sees him (or a wall hides him) and runs at him; when a chase comes within
// 3 m he is parked again, so nobody is ever caught, she gives up and goes back to her patrol.
//
// Beside it, in the same run (Google Benchmark's random interleaving, seven repetitions each,
// medians compared), the same physics and crowd work on Bullet and DetourCrowd used directly:
// the scene's colliders as static boxes and meshes, its agents with the same sizes and
// speeds walking between the same way points on a mesh Recast builds from the same
// triangles with the scene's settings, the same rays a frame (each walker's occlusion rays
// to the ears every third frame, a sight ray every fifth of a second) and the player's one
// sweep. The summary prints our frame against the target and our time over theirs.
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Layers.h"
#include "engine/core/SolidGeometry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/Assets.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/enemies/EnemyScript.h"
#include "game/enemies/NoiseSignal.h"
#include "RawAgent.h"
#include "Interleaved.h"
#include "RawNav.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float kStep = 1.0f / 60;
constexpr int kWarmUpFrames = 120;
constexpr int kLureEvery = 240;      // frames between showing the player to one of them
constexpr float kLureAhead = 4.0f;   // metres in front of her
constexpr float kParkWithin = 3.0f;  // a chase this close sends the player back to the garden
constexpr int kOcclusionEvery = 3;   // as AudioSystem::kOcclusionEveryFrames
constexpr int kSightEvery = 12;      // FieldOfView's 0.2 s at 60 frames a second
const Vec3 kPark(4.5f, 0.85f, 17.0f);  // by the well, where nobody patrols

// A folder for the save file the level start writes, removed at exit.
struct ScratchDir {
    std::string path;
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "wh-enemybench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// ---------------------------------------------------------------- through our layer

struct OurHouse {
    ScratchDir dir;
    World world;
    NavigationSystem* nav = nullptr;
    std::vector<EnemyScript*> enemies;
    GameObject* player = nullptr;
    std::uint64_t frame = 0;
    int lures = 0, chases = 0;
    bool wasChasing = false;

    OurHouse() {
        Log::SetConsole(false);
        game::RegisterGameTypes();
        Layers::LoadNames(Assets::Path("settings/layers.json"));
        Application::SetPersistentDataPath(dir.path);
        Random::InitState(3);
        noise::Lower();
        GameManager::Instance() = GameManager();
        GameManager::Instance().Initialized = true;
        GameManager::Instance().CurrentLevel = 1;
        SaveData::Instance = SaveData();
        SaveData::Instance.Modes = "Hard";
        SaveLoad::SaveProgress();
        world.SetDeterministicLoads(true);
        world.AddSystem(std::make_unique<InputSystem>(nullptr));
        world.AddSystem(std::make_unique<UiSystem>(world));
        PhysicsSystem::Of(world);
        nav = world.AddSystem(std::make_unique<NavigationSystem>(world));
        world.AddSystem(std::make_unique<AnimationSystem>());
        world.AddSystem(std::make_unique<AudioSystem>(MakeAudioOutput(true)));
        if (!world.LoadSceneNow("GamePlay")) {
            std::fprintf(stderr, "EnemyBench: the gameplay scene did not load\n");
            std::exit(1);
        }
        player = world.Find("Player_1");
        Frame();  // the level starts
        for (const char* name : {"Hagwen", "GrandPa"})
            if (GameObject* o = world.Find(name))
                if (auto* e = o->GetComponent<EnemyScript>()) enemies.push_back(e);
        if (!player || enemies.size() != 2) {
            std::fprintf(stderr, "EnemyBench: \"Hard\" should send both hunters into the house\n");
            std::exit(1);
        }
        player->GetTransform().SetPosition(kPark);
    }
    ~OurHouse() {
        GameManager::Instance() = GameManager();
        SaveData::Instance = SaveData();
        noise::Lower();
    }

    void Frame() {
        if (!enemies.empty()) {
            if (frame % kLureEvery == kLureEvery / 2) {
                const Transform& her = enemies[static_cast<std::size_t>(lures++) % enemies.size()]->GetTransform();
                const Vec3 ahead = her.Forward();
                player->GetTransform().SetPosition(her.Position() + glm::normalize(Vec3(ahead.x, 0, ahead.z)) * kLureAhead +
                                                   Vec3(0, 0.85f, 0));
            }
            bool chasing = false;
            for (EnemyScript* e : enemies) {
                chasing |= e->FollowPlayerCheck;
                if (e->FollowPlayerCheck &&
                    glm::distance(e->GetTransform().Position(), player->GetTransform().Position()) < kParkWithin)
                    player->GetTransform().SetPosition(kPark);
            }
            chases += chasing && !wasChasing;
            wasChasing = chasing;
        }
        world.Tick(kStep);
        ++frame;
    }
    int Struck() const {
        return static_cast<int>(std::count_if(enemies.begin(), enemies.end(), [](const EnemyScript* e) { return e->StandCheck; }));
    }
};

// What the raw side copies of the loaded scene: solids, agents, way points, mesh settings.
struct SceneCopy {
    struct Solid {
        bool box = false;
        float mass = 0;  // > 0: a loose body the physics moves
        bool trigger = false;
        bool kinematic = false;  // a body our layer keeps where the game puts it
        bool hull = false;       // its triangles' convex hull rather than the triangles
        Vec3 position{0}, half{0};
        Quat rotation{1, 0, 0, 0};
        std::vector<Vec3> triangles;  // world space, when not a box
    };
    struct Agent {
        Vec3 start{0};
        float radius = 0.5f, height = 2, walk = 1, run = 3, acceleration = 8;
    };
    std::vector<Solid> solids;
    std::vector<Agent> agents;
    std::vector<Vec3> wayPoints;
    std::vector<float> walkable;  // the navigation mesh's triangles, flat
    NavMeshSettings settings;
    int layerPolygons = 0;

    SceneCopy() {
        OurHouse h;
        settings = h.nav->Mesh()->Settings();
        layerPolygons = h.nav->Mesh()->PolygonCount();
        for (Component* c : h.world.FindObjectsOfType<Component>()) {
            const auto* geometry = dynamic_cast<const SolidGeometry*>(c);
            if (!geometry || !geometry->IsWalkableGeometry()) continue;
            std::vector<Vec3> tris;
            geometry->AppendWorldTriangles(tris);
            for (const Vec3& v : tris) walkable.insert(walkable.end(), {v.x, v.y, v.z});
        }
        for (Collider* c : h.world.FindObjectsOfType<Collider>()) {
            if (!c->IsActiveAndEnabled()) continue;
            const Transform& t = c->GetTransform();
            Solid s;
            s.trigger = c->IsTrigger();
            // The hunters and the player move: they are copied as bodies of their own below.
            if (c->GetGameObject().GetComponentInParent<NavMeshAgent>() || dynamic_cast<CharacterController*>(c)) continue;
            if (const Rigidbody* rb = c->GetGameObject().GetComponentInParent<Rigidbody>(); rb && rb->IsActiveAndEnabled()) {
                if (rb->isKinematic) s.kinematic = true;  // door leaves, items on their shelves
                else if (!s.trigger) s.mass = std::max(rb->mass, 0.01f);
            }
            if (auto* box = dynamic_cast<BoxCollider*>(c)) {
                const Vec3 scale = glm::abs(t.LossyScale());
                s.box = true;
                s.rotation = t.Rotation();
                s.position = t.Position() + s.rotation * (box->Center() * scale);
                s.half = box->Size() * scale * 0.5f;
            } else {
                c->AppendWorldTriangles(s.triangles);
                if (s.triangles.empty()) continue;
                const auto* mesh = dynamic_cast<const MeshCollider*>(c);
                // A mesh on a body, or marked convex, is a hull in our layer too.
                s.hull = s.mass > 0 || s.kinematic || (mesh && mesh->Convex());
                if (s.mass > 0) {  // about its own middle, as a body
                    Vec3 mid(0);
                    for (const Vec3& v : s.triangles) mid += v;
                    s.position = mid / static_cast<float>(s.triangles.size());
                    for (Vec3& v : s.triangles) v -= s.position;
                }
            }
            solids.push_back(std::move(s));
        }
        for (EnemyScript* e : h.enemies) {
            const NavMeshAgent* a = e->Agent.Get();
            agents.push_back(Agent{e->GetTransform().Position(), a->radius, a->height, e->WalkSpeed(), e->RunSpeed(),
                                   a->acceleration});
            if (wayPoints.empty())
                for (const auto& w : e->WayPoints)
                    if (w) wayPoints.push_back(w->GetTransform().Position());
        }
    }
};

const SceneCopy& TheScene() {
    static const SceneCopy copy;
    return copy;
}

// ---------------------------------------------------------------- the libraries directly

struct RawHouse {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btTriangleMesh>> meshes;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btCapsuleShape playerShape{0.3f, 1.0f};
    std::vector<std::unique_ptr<btCapsuleShape>> hunterShapes;
    std::vector<std::unique_ptr<btCollisionObject>> moving;  // the hunters' trigger capsules, then the player
    RawCrowd nav{BuildRawMesh(TheScene().walkable, TheScene().settings)};
    std::vector<int> agents;
    std::vector<int> goal;
    std::vector<bool> running;
    Vec3 ears = kPark + Vec3(0, 0.65f, 0);
    std::uint64_t frame = 0;
    int lures = 0, hits = 0, arrivals = 0;
    std::uint32_t seed = 3;

    static btTransform Pose(const Vec3& p, const Quat& q) {
        return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
    }

    RawHouse() {
        dynamics.setGravity(btVector3(0, -9.81f, 0));
        dynamics.setForceUpdateAllAabbs(false);
        for (const SceneCopy::Solid& s : TheScene().solids) {
            std::unique_ptr<btCollisionShape> shape;
            btTransform pose = btTransform::getIdentity();
            if (s.box) {
                auto box = std::make_unique<btBoxShape>(btVector3(s.half.x, s.half.y, s.half.z));
                box->setMargin(std::min(0.04f, std::min({s.half.x, s.half.y, s.half.z}) * 0.5f));
                shape = std::move(box);
                pose = Pose(s.position, s.rotation);
            } else if (s.hull) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (const Vec3& v : s.triangles) hull->addPoint(btVector3(v.x, v.y, v.z), false);
                hull->recalcLocalAabb();
                shape = std::move(hull);
                if (s.mass > 0) pose = Pose(s.position, Quat(1, 0, 0, 0));
            } else {
                auto mesh = std::make_unique<btTriangleMesh>();
                for (std::size_t i = 0; i + 2 < s.triangles.size(); i += 3) {
                    const Vec3 &a = s.triangles[i], &b = s.triangles[i + 1], &c = s.triangles[i + 2];
                    mesh->addTriangle(btVector3(a.x, a.y, a.z), btVector3(b.x, b.y, b.z), btVector3(c.x, c.y, c.z));
                }
                shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
                meshes.push_back(std::move(mesh));
            }
            if (s.mass > 0) {
                btVector3 inertia;
                shape->calculateLocalInertia(s.mass, inertia);
                btRigidBody::btRigidBodyConstructionInfo info(s.mass, nullptr, shape.get(), inertia);
                auto body = std::make_unique<btRigidBody>(info);
                body->setWorldTransform(pose);
                body->setInterpolationWorldTransform(pose);
                body->setDamping(0, 1 - std::exp(-0.05f));  // Rigidbody's default angular drag
                dynamics.addRigidBody(body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
                shapes.push_back(std::move(shape));
                bodies.push_back(std::move(body));
                continue;
            }
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shape.get());
            o->setWorldTransform(pose);
            const int response = s.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
            if (s.kinematic) {
                o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | response);
                dynamics.addCollisionObject(o.get(), btBroadphaseProxy::KinematicFilter,
                                            btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::KinematicFilter);
            } else {
                o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | response);
                o->setActivationState(ISLAND_SLEEPING);
                dynamics.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                            btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            }
            shapes.push_back(std::move(shape));
            statics.push_back(std::move(o));
        }
        for (const SceneCopy::Agent& a : TheScene().agents) {
            float start[3];
            Snap(a.start, start);
            const dtCrowdAgentParams p = RawAgentParams(false, a.radius, a.height, a.walk, a.acceleration);
            agents.push_back(nav.crowd->addAgent(start, &p));
            goal.push_back(0);
            running.push_back(false);
            NextWayPoint(agents.size() - 1);
            hunterShapes.push_back(std::make_unique<btCapsuleShape>(0.3f, std::max(0.1f, a.height - 0.6f)));
            AddMoving(hunterShapes.back().get(), true);
        }
        AddMoving(&playerShape, false);
    }
    void AddMoving(btCollisionShape* shape, bool trigger) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                             (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        o->setActivationState(DISABLE_DEACTIVATION);
        dynamics.addCollisionObject(o.get(), btBroadphaseProxy::KinematicFilter,
                                    btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::KinematicFilter);
        moving.push_back(std::move(o));
    }
    ~RawHouse() {
        for (auto& b : bodies) dynamics.removeRigidBody(b.get());
        for (auto& o : statics) dynamics.removeCollisionObject(o.get());
        for (auto& o : moving) dynamics.removeCollisionObject(o.get());
    }

    dtPolyRef Snap(const Vec3& p, float* out) const {
        const float half[3] = {1, 2, 1};
        dtPolyRef ref = 0;
        nav.crowd->getNavMeshQuery()->findNearestPoly(&p.x, half, nav.crowd->getFilter(0), &ref, out);
        return ref;
    }
    void Aim(std::size_t i, const Vec3& target, bool run) {
        const SceneCopy::Agent& a = TheScene().agents[i];
        if (run != running[i]) {
            const dtCrowdAgentParams p = RawAgentParams(false, a.radius, a.height, run ? a.run : a.walk, a.acceleration);
            nav.crowd->updateAgentParameters(agents[i], &p);
            running[i] = run;
        }
        float at[3];
        const dtPolyRef ref = Snap(target, at);
        nav.crowd->requestMoveTarget(agents[i], ref, at);
    }
    void NextWayPoint(std::size_t i) {
        const auto& points = TheScene().wayPoints;
        if (points.empty()) return;
        seed = seed * 1664525u + 1013904223u;
        goal[i] = static_cast<int>((seed >> 8) % points.size());
        Aim(i, points[static_cast<std::size_t>(goal[i])], false);
    }
    Vec3 Position(std::size_t i) const {
        const float* p = nav.crowd->getAgent(agents[i])->npos;
        return Vec3(p[0], p[1], p[2]);
    }
    bool Ray(const Vec3& from, const Vec3& to) {
        const btVector3 a(from.x, from.y, from.z), b(to.x, to.y, to.z);
        btCollisionWorld::ClosestRayResultCallback cb(a, b);
        dynamics.rayTest(a, b, cb);
        return cb.hasHit();
    }

    void Frame() {
        dtCrowd& crowd = *nav.crowd;
        if (!agents.empty() && frame % kLureEvery == kLureEvery / 2) {
            const std::size_t i = static_cast<std::size_t>(lures++) % agents.size();
            const float* v = crowd.getAgent(agents[i])->vel;
            Vec3 ahead(v[0], 0, v[2]);
            ahead = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : Vec3(0, 0, 1);
            ears = Position(i) + ahead * kLureAhead + Vec3(0, 1.5f, 0);
            Aim(i, ears, true);  // she runs at him
        }
        for (std::size_t i = 0; i < agents.size(); ++i) {
            const dtCrowdAgent* ag = crowd.getAgent(agents[i]);
            const Vec3 at = Position(i);
            if (running[i] && glm::distance(at, ears) < kParkWithin + 1.5f) {
                ears = kPark + Vec3(0, 0.65f, 0);  // parked again: she walks on
                NextWayPoint(i);
            } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->ncorners > 0 &&
                       (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
                const float* end = ag->cornerVerts + (ag->ncorners - 1) * 3;
                if (std::hypot(end[0] - at.x, end[1] - at.y, end[2] - at.z) <= 0.2f) {
                    NextWayPoint(i);
                    ++arrivals;
                }
            }
            const Vec3 head = at + Vec3(0, 1.5f, 0);
            if ((frame + i) % kSightEvery == 0) hits += Ray(head, ears);
            if ((frame + i) % kOcclusionEvery == 0) {
                Vec3 side = glm::cross(at - ears, Vec3(0, 1, 0));
                side = glm::length(side) > 1e-4f ? glm::normalize(side) * 0.2f : Vec3(0.2f, 0, 0);
                for (const Vec3& t : {at, at + side, at - side}) hits += Ray(ears, t);
            }
            const bool near = ag->nneis > 0;
            if (near != ((ag->params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) != 0)) {
                dtCrowdAgentParams p = ag->params;
                p.updateFlags ^= DT_CROWD_OBSTACLE_AVOIDANCE;
                crowd.updateAgentParameters(agents[i], &p);
            }
        }
        for (std::size_t i = 0; i < agents.size(); ++i)
            moving[i]->setWorldTransform(Pose(Position(i) + Vec3(0, TheScene().agents[i].height / 2, 0), Quat(1, 0, 0, 0)));
        moving.back()->setWorldTransform(Pose(ears - Vec3(0, 0.65f, 0), Quat(1, 0, 0, 0)));
        // The player's controller sweeps once a frame, standing on the ground.
        btCollisionWorld::ClosestConvexResultCallback sweep(btVector3(0, 0, 0), btVector3(0, 0, 0));
        const Vec3 feet = ears - Vec3(0, 0.65f, 0);
        dynamics.convexSweepTest(&playerShape, Pose(feet, Quat(1, 0, 0, 0)), Pose(feet - Vec3(0, 0.05f, 0), Quat(1, 0, 0, 0)),
                                 sweep);
        dynamics.stepSimulation(kStep, 0);
        crowd.update(kStep, nullptr);
        ++frame;
    }
};

// ---------------------------------------------------------------- the frame benchmarks

void BM_HuntersFrame_Layer(benchmark::State& state) {
    auto h = std::make_unique<OurHouse>();
    for (int i = 0; i < kWarmUpFrames; ++i) h->Frame();
    for (auto _ : state) h->Frame();
    const double seconds = static_cast<double>(h->frame) * kStep;
    state.counters["chasesPerMinute"] = 60.0 * h->chases / seconds;
    state.counters["struck"] = h->Struck();  // 0: nobody was caught, so both hunted throughout
}

void BM_HuntersFrame_Raw(benchmark::State& state) {
    auto h = std::make_unique<RawHouse>();
    for (int i = 0; i < kWarmUpFrames; ++i) h->Frame();
    for (auto _ : state) h->Frame();
    const double seconds = static_cast<double>(h->frame) * kStep;
    state.counters["arrivalsPerMinute"] = 60.0 * h->arrivals / seconds;
    state.counters["solids"] = static_cast<double>(TheScene().solids.size() - h->bodies.size());
    state.counters["bodies"] = static_cast<double>(h->bodies.size());
    state.counters["meshPolygons"] = h->nav.mesh->polygons;
    state.counters["layerMeshPolygons"] = TheScene().layerPolygons;
}
BENCHMARK(BM_HuntersFrame_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HuntersFrame_Layer)->Unit(benchmark::kMicrosecond);

// Shows the runs as usual and keeps each case's CPU times, for the ratio at the end.
class Summary : public InterleavedTimes {
public:
    void Print() const override {
        const std::vector<double> ours = Times("BM_HuntersFrame_Layer"), raw = Times("BM_HuntersFrame_Raw");
        if (ours.empty() || raw.empty()) return;
        const double layer = Median(ours), bare = Median(raw);
        const std::size_t runs = std::min(ours.size(), raw.size());
        std::printf("\nSummary (median CPU time of the interleaved repetitions; targets: frame %.1f ms, layer/raw %.1fx)\n",
                    kFrameTarget * 1e3, kRatioTarget);
        std::printf("  HuntersFrame layer %7.1f us (%s)   raw %7.1f us   layer/raw %.2fx over %zu runs each: ", layer * 1e6,
                    layer <= kFrameTarget ? "within target" : "OVER TARGET", bare * 1e6, layer / bare, runs);
        if (runs < kMinRuns) std::printf("too few runs for a verdict (at least %zu)\n", kMinRuns);
        else std::printf("%s %.1fx\n", layer / bare <= kRatioTarget ? "within" : "OVER", kRatioTarget);
    }

    static constexpr double kFrameTarget = 0.3e-3, kRatioTarget = 1.2;
    static constexpr std::size_t kMinRuns = 5;
};

}  // namespace

int main(int argc, char** argv) {
    Summary summary;
    return RunInterleaved(argc, argv, summary);
}
