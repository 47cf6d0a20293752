// Frame cost of the engine core: walks over many components, and many timed sequences.
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/scene/Reflect.h"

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

}  // namespace
