#pragma once
// Steps every enabled particle effect of a world once a frame, in game time, after the
// animation (so effects follow the parents it moves), in the order they were enabled.
// It runs without a window as well: a headless run's dump shows each effect's state.
// The seed mixes into every effect's own random stream, so a run with the same seed
// replays its effects exactly.
#include "engine/core/World.h"

#include <cstdint>
#include <vector>

namespace engine {

class ParticleSystem;

class ParticleSimulation : public System {
public:
    explicit ParticleSimulation(std::uint64_t seed = DefaultSeed) : seed_(seed) {}
    static constexpr std::uint64_t DefaultSeed = 0x5EED;

    // The world's simulation, added with the default seed when it has none yet.
    static ParticleSimulation& Of(World& world);

    void Update(float dt) override;

    std::uint64_t Seed() const { return seed_; }
    // The enabled effects on active objects, for drawing (only good during the frame).
    std::vector<ParticleSystem*> Effects() const;

private:
    friend class ParticleSystem;
    void Track(ParticleSystem& effect);
    void Untrack(ParticleSystem& effect);

    std::uint64_t seed_;
    std::vector<Ref<ParticleSystem>> effects_;
};

}  // namespace engine
