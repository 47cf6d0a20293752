// Frames per second of the sandbox room at 1280x720: a frame of game logic, the scene
// (shadow pass, depth pre-pass, lit pass), the UI layer and the swap. Needs a display:
//   xvfb-run -a build/release/bench/RenderBench
// Under Xvfb this measures Mesa's software rasteriser (llvmpipe) on the CPU.
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "game/GameTypes.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

void SandboxFrame(benchmark::State& state) {
    Log::SetConsole(false);
    game::RegisterGameTypes();
    Application::SetHeadless(false);
    Window window;
    WindowOptions options;
    options.width = static_cast<int>(state.range(0));
    options.height = static_cast<int>(state.range(1));
    options.vsync = false;
    std::string error;
    if (!window.Open(options, &error)) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    Renderer renderer;
    if (!renderer.Init(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    World world;
    if (!world.LoadSceneNow("Sandbox")) {
        state.SkipWithError("the Sandbox scene does not load");
        return;
    }
    auto frame = [&] {
        window.PumpEvents(nullptr);
        world.Tick(1 / 60.f);
        renderer.RenderFrame(world, window);
        window.Swap();
    };
    for (int i = 0; i < 10; ++i) frame();  // shaders compiled, buffers uploaded, caches warm
    for (auto _ : state) frame();
    state.SetItemsProcessed(state.iterations());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = renderer.Stats().drawCalls;
}

}  // namespace

BENCHMARK(SandboxFrame)->Args({1280, 720})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
