// Loading models: a 10,082-triangle mesh read from a .glb (checks, conversion to the game's
// frame, tangents made), and the same model placed in a scene as objects with a mesh
// collider from its hints. The shipped characters: each read from its .glb, and a frame of
// the house's skinned cast animated (both enemies walking and running, the creature
// crawling, the two closet skeletons swaying).
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Model.h"
#include "engine/import/ModelPlacement.h"
#include "engine/core/World.h"
#include "engine/EngineTypes.h"
#include "engine/scene/Assets.h"
#include "support/GltfFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// A rolling 71 x 71-quad terrain: 5,184 vertices, 10,082 triangles.
const std::string& TerrainFile() {
    // The initialiser of a function-local static runs once per process, so the first call writes
    // the file and later calls return the same path without touching the disk.
    static const std::string path = [] {
        constexpr int n = 71;
        std::vector<float> p, normals;
        std::vector<std::uint16_t> idx;
        // Vertices are laid down row by row, n + 1 = 72 to a row, so vertex (x, z) has index z *
        // 72 + x. The index loop below relies on this order. The last index is 71 * 72 + 71 =
        // 5183, well within 16 bits; raising n past 255 would overflow them.
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x) {
                const float h = 0.3f * std::sin(x * 0.3f) * std::cos(z * 0.2f);
                p.insert(p.end(), {x * 0.1f, h, z * 0.1f});
                normals.insert(normals.end(), {0, 1, 0});
            }
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                // Corners of one quad: a and b lie on row z, c and d on the row after it. At x =
                // 0, z = 0 they are 0, 1, 72 and 73.
                const auto a = static_cast<std::uint16_t>(z * (n + 1) + x), b = static_cast<std::uint16_t>(a + 1),
                           c = static_cast<std::uint16_t>(a + n + 1), d = static_cast<std::uint16_t>(c + 1);
                // Two triangles sharing the edge b-c, both wound so that their faces point up
                // (+y), in agreement with the normals. 71 * 71 * 2 gives the 10,082 triangles.
                idx.insert(idx.end(), {a, c, b, b, c, d});
            }
        testing_support::GltfFile f;
        const int mesh = f.AddMesh("Terrain", p, normals, idx);
        f.AddNode({{"name", "Terrain"}, {"mesh", mesh}, {"extras", {{"collider", "mesh"}, {"navStatic", true}}}});
        const std::string out = "/tmp/wronghouse-bench-terrain.glb";
        f.WriteGlb(out);
        return out;
    }();
    return path;
}

void BM_ReadTenThousandTriangleGlb(benchmark::State& state) {
    // Fetched ahead of the loop, so that generating the mesh and writing it is not timed.
    const std::string& file = TerrainFile();
    for (auto _ : state) {
        std::string error;
        auto model = engine::Model::Read(file, &error);
        if (!model) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_ReadTenThousandTriangleGlb)->Unit(benchmark::kMillisecond);

void BM_PlaceTenThousandTriangleModel(benchmark::State& state) {
    engine::RegisterEngineTypes();
    std::string error;
    // Read once, untimed: the loop measures placement alone.
    const auto model = engine::Model::Read(TerrainFile(), &error);
    if (!model) {
        state.SkipWithError(error.c_str());
        return;
    }
    // A new world for each iteration keeps placed objects from piling up; its construction and
    // teardown are therefore part of the measured time.
    for (auto _ : state) {
        engine::World world;
        engine::PlacedModel placed;
        engine::ModelPlacement::Place(*world.CreateObject("At"), *model, placed);
        benchmark::DoNotOptimize(placed);
    }
}
BENCHMARK(BM_PlaceTenThousandTriangleModel)->Unit(benchmark::kMillisecond);

// Indexed by the benchmark's argument, so the DenseRange below must cover exactly these entries, 0
// to 3.
const char* const kCharacters[] = {"hagwen", "grandpa", "creature", "skeleton_scare"};

void BM_ReadCharacter(benchmark::State& state) {
    const std::string name = kCharacters[state.range(0)];
    state.SetLabel(name);
    const std::string file = engine::Assets::Path("models/" + name + ".glb");
    for (auto _ : state) {
        std::string error;
        auto model = engine::Model::Read(file, &error);
        if (!model) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_ReadCharacter)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_AnimateTheHouseCharacters(benchmark::State& state) {
    engine::RegisterEngineTypes();
    engine::World world;
    world.AddSystem(std::make_unique<engine::AnimationSystem>());
    // The last two are names of animator bools; a null going leaves the controller's parameters as
    // they start.
    struct Cast {
        const char* model;
        const char* controller;
        const char* idle;
        const char* going;
    };
    const Cast cast[] = {{"hagwen", "Hagwen", "Idle", "Walk"},
                         {"grandpa", "GrandPa", "Idle", "Run"},
                         {"creature", "Creature", "isIdle", "isRunning"},
                         {"skeleton_scare", "ScareSkeleton", nullptr, nullptr},
                         {"skeleton_scare", "ScareSkeleton", nullptr, nullptr}};
    for (const Cast& c : cast) {
        std::string error;
        const auto model = engine::Model::Load(c.model, &error);
        if (!model) {
            state.SkipWithError(error.c_str());
            return;
        }
        engine::GameObject* at = world.CreateObject(c.model);
        engine::PlacedModel placed;
        engine::ModelPlacement::Place(*at, *model, placed);
        auto* animator = at->AddComponent<engine::Animator>();
        animator->controller = c.controller;
        // Set before the first tick, so the switch out of idle happens during the warm-up.
        if (c.going) {
            animator->SetBool(c.idle, false);
            animator->SetBool(c.going, true);
        }
    }
    // 30 frames are half a second of game time.
    for (int i = 0; i < 30; ++i) world.Tick(1.0f / 60.0f);  // past the cross-fades
    for (auto _ : state) world.Tick(1.0f / 60.0f);
}
BENCHMARK(BM_AnimateTheHouseCharacters)->Unit(benchmark::kMicrosecond);

}  // namespace
