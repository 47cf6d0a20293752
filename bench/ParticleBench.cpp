// Frame cost of the particle simulation, headless: the gameplay house with every tap
// running (six streams and their splashes) beside the garden's and the cellar's motes, and
// one large effect on its own.
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleSimulation.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "game/GameTypes.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

int LiveParticles(const World& world) {
    int n = 0;
    for (ParticleSystem* e : world.FindObjectsOfType<ParticleSystem>()) n += e->ParticleCount();
    return n;
}

// The house's effects alone: every other component of the scene is switched off, so the
// frame is the particles' own step.
void BM_HouseEffectsStep(benchmark::State& state) {
    Log::SetConsole(false);
    Application::SetHeadless(true);
    game::RegisterGameTypes();
    World world;
    auto* simulation = world.AddSystem(std::make_unique<ParticleSimulation>(1));
    if (!world.LoadSceneNow("GamePlay")) {
        state.SkipWithError("the gameplay scene does not load");
        return;
    }
    std::vector<ParticleSystem*> effects = world.FindObjectsOfType<ParticleSystem>();
    for (ParticleSystem* e : effects) e->Play();
    for (int i = 0; i < 600; ++i) simulation->Update(1 / 60.f);  // ten seconds: every effect settled
    for (auto _ : state) simulation->Update(1 / 60.f);
    state.counters["effects"] = static_cast<double>(effects.size());
    state.counters["particles"] = LiveParticles(world);
}

void BM_OneEffectStep(benchmark::State& state) {
    Log::SetConsole(false);
    World world;
    auto* simulation = world.AddSystem(std::make_unique<ParticleSimulation>(1));
    auto* e = world.CreateObject("Cloud")->AddComponent<ParticleSystem>();
    const int n = static_cast<int>(state.range(0));
    e->maxParticles = n;
    e->emissionRate = static_cast<float>(n) / 4;
    e->startLifetime = 4;
    e->startSpeed = ParticleRange(0.5f, 1.5f);
    e->gravityModifier = 0.2f;
    e->shape = ParticleShape::Sphere;
    for (int i = 0; i < 300; ++i) simulation->Update(1 / 60.f);
    for (auto _ : state) simulation->Update(1 / 60.f);
    state.counters["particles"] = e->ParticleCount();
}

}  // namespace

BENCHMARK(BM_HouseEffectsStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneEffectStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
