#pragma once
// The taps' running water is a particle effect on an object of the house. The probe plays
// and stops it through the registry's operations "Play" and "Stop" of the object's
// "ParticleSystem" component, so it needs no knowledge of the effect's class; an object
// without one is left as it is.
namespace engine {
class GameObject;
}

namespace WaterParticles {

inline constexpr const char* ComponentType = "ParticleSystem";

void Play(engine::GameObject* water);
void Stop(engine::GameObject* water);

}  // namespace WaterParticles
