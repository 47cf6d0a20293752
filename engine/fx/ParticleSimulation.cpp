/*
 * Keeps the list of enabled effects in a world and advances them by the frame's game time. Effects
 * join from OnEnable and leave from OnDisable; the list holds Refs, so destroyed effects read as
 * empty and are swept out before stepping.
 */
#include "engine/fx/ParticleSimulation.h"

#include "engine/fx/ParticleSystem.h"

#include <algorithm>

namespace engine {

ParticleSimulation& ParticleSimulation::Of(World& world) {
    if (auto* existing = world.GetSystem<ParticleSimulation>()) return *existing;
    return *world.AddSystem(std::make_unique<ParticleSimulation>());
}

void ParticleSimulation::Track(ParticleSystem& effect) {
    // A second entry would step the effect twice a frame.
    if (std::find(effects_.begin(), effects_.end(), &effect) == effects_.end()) effects_.emplace_back(&effect);
}

void ParticleSimulation::Untrack(ParticleSystem& effect) {
    std::erase_if(effects_, [&](const Ref<ParticleSystem>& r) { return !r || r.Get() == &effect; });
}

std::vector<ParticleSystem*> ParticleSimulation::Effects() const {
    std::vector<ParticleSystem*> out;
    for (const Ref<ParticleSystem>& r : effects_)
        if (ParticleSystem* e = r.Get(); e && e->IsActiveAndEnabled()) out.push_back(e);
    return out;
}

void ParticleSimulation::Update(float dt) {
    std::erase_if(effects_, [](const Ref<ParticleSystem>& r) { return !r; });
    for (const Ref<ParticleSystem>& r : effects_) {
        ParticleSystem* e = r.Get();
        // The effect's own IsAlive: a stopped effect is stepped until its last particle dies.
        if (e && e->IsAlive() && e->IsActiveAndEnabled()) e->Simulate(dt);
    }
}

}  // namespace engine
