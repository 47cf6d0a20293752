// Frame cost of the engine core: walks over many components, and many timed sequences;
// building a large scene and the frame of a large idle one.
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneIO.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

class Trivial : public Component {
public:
    int frames = 0;
    void Update() override { ++frames; }
};

class Waiter : public Component {
public:
    int wakes = 0;
    bool frameByFrame = false;
    Routine Loop() {
        for (;;) {
            if (frameByFrame) co_await NextFrame();
            else co_await WaitForSeconds(0.5f);
            ++wakes;
        }
    }
};

void BM_Frame1000TrivialComponents(benchmark::State& state) {
    Log::SetConsole(false);
    World world;
    for (int i = 0; i < 1000; ++i) world.CreateObject("Object" + std::to_string(i))->AddComponent<Trivial>();
    world.Tick(1.0f / 60);
    for (auto _ : state) world.Tick(1.0f / 60);
    state.counters["components"] = 1000;
}
BENCHMARK(BM_Frame1000TrivialComponents)->Unit(benchmark::kMicrosecond);

void BM_Frame1000TimedSequences(benchmark::State& state) {
    Log::SetConsole(false);
    World world;
    for (int i = 0; i < 1000; ++i) {
        auto* w = world.CreateObject("Object" + std::to_string(i))->AddComponent<Waiter>();
        w->frameByFrame = state.range(0) != 0;
        w->StartCoroutine(w->Loop());
    }
    world.Tick(1.0f / 60);
    for (auto _ : state) world.Tick(1.0f / 60);
}
// 0: each waits half a second of game time; 1: each resumes every frame.
BENCHMARK(BM_Frame1000TimedSequences)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Components of a furnished house: fields to read, a reference to another object, no hook.
class Prop : public Component {
public:
    float weight = 1;
    int shelf = 0;
    std::string label;
    Ref<GameObject> next;
    static void Reflect(TypeBuilder<Prop>& t) {
        t.Field("weight", &Prop::weight).Field("shelf", &Prop::shelf).Field("label", &Prop::label).Field("next", &Prop::next);
    }
};

// 5,000 objects with file ids, in rooms of 50 (a root and its children), 4 components each:
// 20,000 components, every one holding a reference to the next object.
Json HouseOfObjects(int objects) {
    Json rooms = Json::array();
    std::uint32_t id = 1;
    auto object = [&](int i) {
        Json comps = Json::array();
        for (int k = 0; k < 4; ++k)
            comps.push_back({{"type", "BenchProp"},
                             {"fields",
                              {{"weight", 0.5 + k},
                               {"shelf", k},
                               {"label", "item " + std::to_string(i)},
                               {"next", {{"object", id % static_cast<std::uint32_t>(objects) + 1}}}}}});
        return Json{{"id", id++}, {"name", "Object" + std::to_string(i)}, {"components", comps}};
    };
    for (int i = 0; i < objects;) {
        Json room = object(i++);
        room["children"] = Json::array();
        for (int c = 1; c < 50 && i < objects; ++c) room["children"].push_back(object(i++));
        rooms.push_back(std::move(room));
    }
    return rooms;
}

void BM_BuildScene5000Objects20000Components(benchmark::State& state) {
    Log::SetConsole(false);
    Registry::Get().Register<Prop>("BenchProp");
    const Json objects = HouseOfObjects(5000);
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        state.ResumeTiming();
        world->BeginBuild();
        auto result = SceneIO::Build(*world, objects, nullptr, "bench", SceneIO::IdMode::Scene);
        world->EndBuild();
        world->Tick(1.0f / 60);  // the components join the walks and start
        benchmark::DoNotOptimize(result.roots.data());
        state.PauseTiming();
        if (result.errors != 0 || world->Objects().size() != 5000) state.SkipWithError("the scene did not build");
        world.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = 5000;
    state.counters["components"] = 20000;
}
BENCHMARK(BM_BuildScene5000Objects20000Components)->Unit(benchmark::kMillisecond);

void BM_Frame5000IdleObjects(benchmark::State& state) {
    Log::SetConsole(false);
    Registry::Get().Register<Prop>("BenchProp");
    World world;
    world.BeginBuild();
    SceneIO::Build(world, HouseOfObjects(5000), nullptr, "bench", SceneIO::IdMode::Scene);
    world.EndBuild();
    world.Tick(1.0f / 60);
    for (auto _ : state) world.Tick(1.0f / 60);
    state.counters["objects"] = 5000;
}
BENCHMARK(BM_Frame5000IdleObjects)->Unit(benchmark::kMicrosecond);

}  // namespace
