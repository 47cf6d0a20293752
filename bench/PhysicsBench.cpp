// One physics step of a house-sized scene: 200 static boxes (floor, walls, furniture),
// 20 simulated boxes and 1.2 ray casts a step (60 a second), through our layer and
// through Bullet directly with the same world, so the layer's overhead shows as a ratio.
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "engine/EngineTypes.h"

#include "RayPattern.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

using namespace engine;

namespace {

// Fifty steps make one simulated second, which Falling relies on when it runs 50 steps per
// iteration.
constexpr float kStep = 0.02f;

// Position is the centre and size the full edge lengths. Bullet's box shape wants half extents, so
// BulletWorld halves the size while OurWorld passes it on whole.
struct Box {
    Vec3 position;
    Vec3 size;
};

// The same house every time: a floor, a grid of wall pieces, furniture, and the loose
// objects that fall onto it.
struct House {
    std::vector<Box> solids;
    std::vector<Box> loose;
    RayList rays;  // origin, direction

    // All values come from one generator with a fixed seed, drawn in sequence. Adding, removing or
    // moving a draw changes every box and ray after it, so timings from before and after such an
    // edit are not comparable.
    House() {
        std::uint32_t seed = 12345;
        // The state wraps modulo 2^32. Its upper 24 bits divided by 2^24 fit a float exactly, so
        // the result is at least 0 and stays below 1.
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        solids.push_back({{0, -0.5f, 0}, {40, 1, 40}});
        // The column gives a from -18 to 18 and the row gives b from -16 to 12. For i = 12, a is
        // -10 and b is -12: a wall along x at (-10, 1.5, -12). For i = 13, a is -6 and the swapped
        // coordinates put a wall along z at (-12, 1.5, -6).
        for (int i = 0; i < 80; ++i) {  // walls 4 long on a 4-unit grid
            const bool alongX = i % 2 == 0;
            const float a = -18 + 4 * static_cast<float>(i % 10), b = -16 + 4 * static_cast<float>(i / 10);
            solids.push_back({alongX ? Vec3(a, 1.5f, b) : Vec3(b, 1.5f, a), alongX ? Vec3(4, 3, 0.2f) : Vec3(0.2f, 3, 4)});
        }
        // The floor and 80 walls make 81, so this adds 119 pieces. Half the height as y stands
        // each on the floor, whose top is at 0.
        while (solids.size() < 200) {  // tables, beds, shelves
            Vec3 size(0.5f + next() * 1.5f, 0.3f + next() * 1.2f, 0.5f + next() * 1.5f);
            solids.push_back({{-19 + 38 * next(), size.y / 2, -19 + 38 * next()}, size});
        }
        // Cubes of 0.3 to 0.5 start with their centres 2.5 to 4.5 up, above the tallest furniture
        // at 1.5, so they have a fall ahead of them.
        for (int i = 0; i < 20; ++i)
            loose.push_back({{-15 + 30 * next(), 2.5f + next() * 2, -15 + 30 * next()}, Vec3(0.3f + 0.2f * next())});
        // The direction is slightly longer than one because of its downward part, so BulletWorld
        // normalises it before scaling to the ray's length.
        for (int i = 0; i < 64; ++i) {
            float angle = next() * 6.2831853f;
            rays.push_back({{-18 + 36 * next(), 1.6f, -18 + 36 * next()}, {std::cos(angle), -0.1f, std::sin(angle)}});
        }
    }
};

// Built on the first call and then shared, so every world in the process gets the same boxes and
// rays.
const House& TheHouse() {
    static House house;
    return house;
}


// ---------------------------------------------------------------- through our layer

struct OurWorld {
    World world;
    PhysicsSystem* physics;
    // Counts steps from 0 to choose the rays, as in BulletWorld, so equal step numbers cast equal
    // rays in both.
    std::uint64_t step = 0;
    OurWorld() {
        Log::SetConsole(false);
        RegisterEngineTypes();
        physics = &PhysicsSystem::Of(world);
        const House& h = TheHouse();
        for (const Box& b : h.solids) {
            GameObject* o = world.CreateObject("Solid");
            o->GetTransform().SetPosition(b.position);
            o->AddComponent<BoxCollider>()->SetSize(b.size);
        }
        for (const Box& b : h.loose) {
            GameObject* o = world.CreateObject("Loose");
            o->GetTransform().SetPosition(b.position);
            o->AddComponent<BoxCollider>()->SetSize(b.size);
            o->AddComponent<Rigidbody>();
        }
    }
    // Calls the physics system directly instead of World::Tick, leaving the rest of the frame out
    // of the measurement. That is why the frame count has to be advanced by hand.
    void Step() {
        ++world.GetTime().frameCount;  // a new frame: its queries see what its step left
        physics->FixedStep(kStep);
        CastRays(TheHouse().rays, step++, [this](const Vec3& o, const Vec3& d) {
            RaycastHit hit;
            benchmark::DoNotOptimize(Physics::Raycast(world, o, d, hit, 10.0f));
        });
    }
};

// ---------------------------------------------------------------- Bullet directly

struct BulletWorld {
    // Declaration order matters: the dynamics world keeps pointers to the four members above it,
    // so they must be built before it and destroyed after it. Likewise the objects point to their
    // shapes and, being declared later, go first.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::uint64_t step = 0;

    // tuned: the static bounds are left alone by the step, as our layer does (it updates
    // them itself when a static collider moves).
    explicit BulletWorld(bool tuned = false) {
        dynamics.setGravity(btVector3(0, -9.81f, 0));
        dynamics.setForceUpdateAllAabbs(!tuned);
        const House& h = TheHouse();
        for (const Box& b : h.solids) {
            auto shape = std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f);
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shape.get());
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(b.position.x, b.position.y, b.position.z)));
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            // With forced updates off, Bullet still refreshes the bounds of active objects, and a
            // new object starts active. Putting it to sleep is what makes the step pass over it.
            if (tuned) o->setActivationState(ISLAND_SLEEPING);
            // Shape and transform are set before this call because the broadphase bounds are
            // computed from them here. The mask keeps static boxes from pairing with each other,
            // though walls and furniture may overlap.
            dynamics.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                        btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            shapes.push_back(std::move(shape));
            objects.push_back(std::move(o));
        }
        for (const Box& b : h.loose) {
            auto shape = std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f);
            btVector3 inertia;
            shape->calculateLocalInertia(1, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape.get(), inertia);
            auto body = std::make_unique<btRigidBody>(info);
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(b.position.x, b.position.y, b.position.z)));
            // Adding the body gives it the world's gravity, set at the top of the constructor.
            dynamics.addRigidBody(body.get());
            shapes.push_back(std::move(shape));
            objects.push_back(std::move(body));
        }
    }
    // Objects are destroyed before the dynamics world, whose own destructor walks the objects it
    // still holds. Taking them out first keeps it from touching freed memory.
    ~BulletWorld() {
        for (auto& o : objects) dynamics.removeCollisionObject(o.get());
    }
    void Step() {
        // Zero substeps makes Bullet advance once by exactly kStep. Otherwise it would cut time
        // into its default 1/60 s steps and no longer match our layer's 0.02 s.
        dynamics.stepSimulation(kStep, 0);
        CastRays(TheHouse().rays, step++, [this](const Vec3& o, const Vec3& d) {
            // The end point lies 10 units along the ray, the same reach as the maximum distance
            // given to Physics::Raycast.
            btVector3 from(o.x, o.y, o.z), to = from + btVector3(d.x, d.y, d.z).normalized() * 10.0f;
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            dynamics.rayTest(from, to, cb);
            benchmark::DoNotOptimize(cb.hasHit());
        });
    }
};

// Settled and Falling create their world without arguments, so the tuned variant needs a type of
// its own.
struct TunedBulletWorld : BulletWorld {
    TunedBulletWorld() : BulletWorld(true) {}
};

// Settled: the loose objects have landed (most of a house's time).
template <class W>
void Settled(benchmark::State& state) {
    W w;
    // Four simulated seconds pass untimed. A free fall from 4.5 takes just under one, which leaves
    // time to come to rest.
    for (int i = 0; i < 200; ++i) w.Step();
    for (auto _ : state) w.Step();
}

// Falling: the first second after the objects are let go, 50 steps per iteration.
template <class W>
void Falling(benchmark::State& state) {
    // A fall happens once per world, so each iteration needs a fresh one. It lives on the heap so
    // that its destruction, like its construction, can be placed in the paused part.
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<W>();
        state.ResumeTiming();
        for (int i = 0; i < 50; ++i) w->Step();
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}

void BM_HouseStep_Settled_Layer(benchmark::State& s) { Settled<OurWorld>(s); }
void BM_HouseStep_Settled_Bullet(benchmark::State& s) { Settled<BulletWorld>(s); }
void BM_HouseStep_Settled_BulletTuned(benchmark::State& s) { Settled<TunedBulletWorld>(s); }
void BM_HouseStep_Falling50_Layer(benchmark::State& s) { Falling<OurWorld>(s); }
void BM_HouseStep_Falling50_Bullet(benchmark::State& s) { Falling<BulletWorld>(s); }
void BM_HouseStep_Falling50_BulletTuned(benchmark::State& s) { Falling<TunedBulletWorld>(s); }

// Settled results are for one step, Falling results for 50; divide the latter by 50 before
// comparing them.
BENCHMARK(BM_HouseStep_Settled_Layer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HouseStep_Settled_Bullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HouseStep_Settled_BulletTuned)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HouseStep_Falling50_Layer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HouseStep_Falling50_Bullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HouseStep_Falling50_BulletTuned)->Unit(benchmark::kMicrosecond);

// The whole frame of the game world with one physics step in it (walks included).
void BM_HouseFrame_WorldTick(benchmark::State& state) {
    OurWorld w;
    for (int i = 0; i < 200; ++i) w.world.Tick(kStep);
    // Tick does not advance OurWorld's own counter, so the rays are counted here, from 0 after the
    // warm-up.
    std::uint64_t step = 0;
    for (auto _ : state) {
        w.world.Tick(kStep);
        CastRays(TheHouse().rays, step++, [&w](const Vec3& o, const Vec3& d) {
            RaycastHit hit;
            benchmark::DoNotOptimize(Physics::Raycast(w.world, o, d, hit, 10.0f));
        });
    }
}
BENCHMARK(BM_HouseFrame_WorldTick)->Unit(benchmark::kMicrosecond);

}  // namespace
