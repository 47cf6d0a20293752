#pragma once
// A particle effect placed in a scene: running water, dust motes, a muzzle flash. The
// component holds the effect's settings and its live particles; ParticleSimulation steps
// every playing one once a frame in game time, headless runs included, and the renderer
// draws them as camera-facing soft billboards. Random draws come from the effect's own
// stream (seeded from the world's particle seed and the object's id), so effects neither
// take draws from the game's random source nor change with the frame rate of others.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class ParticleSpace { Local, World };
enum class ParticleShape { Point, Cone, Sphere, Box };
enum class ParticleBlend { Alpha, Additive };

template <>
struct EnumNames<ParticleSpace> {
    static constexpr std::pair<const char*, ParticleSpace> values[] = {{"Local", ParticleSpace::Local},
                                                                       {"World", ParticleSpace::World}};
};
template <>
struct EnumNames<ParticleShape> {
    static constexpr std::pair<const char*, ParticleShape> values[] = {
        {"Point", ParticleShape::Point}, {"Cone", ParticleShape::Cone}, {"Sphere", ParticleShape::Sphere},
        {"Box", ParticleShape::Box}};
};
template <>
struct EnumNames<ParticleBlend> {
    static constexpr std::pair<const char*, ParticleBlend> values[] = {{"Alpha", ParticleBlend::Alpha},
                                                                       {"Additive", ParticleBlend::Additive}};
};

// A value drawn evenly between two ends for each particle. Written as a number when both
// ends are equal, else as [min, max]; read from either.
struct ParticleRange {
    float min = 0;
    float max = 0;
    ParticleRange() = default;
    ParticleRange(float v) : min(v), max(v) {}
    ParticleRange(float lo, float hi) : min(lo), max(hi) {}
};

template <>
struct Codec<ParticleRange> {
    static Json Write(const ParticleRange& v, WriteContext&);
    static void Read(const Json& j, ParticleRange& v, ReadContext& r);
};

// `count` particles at once, `time` seconds into each cycle.
struct ParticleBurst {
    float time = 0;  // s, from 0 to the cycle's duration
    int count = 0;   // 0 to 10000
    static void Reflect(Fields<ParticleBurst>& f) { f.Field("time", &ParticleBurst::time).Field("count", &ParticleBurst::count); }
};

// A key of a curve over a particle's life: `time` 0 (born) to 1 (dies).
struct ParticleSizeKey {
    float time = 0;
    float size = 1;  // times the particle's start size
    static void Reflect(Fields<ParticleSizeKey>& f) {
        f.Field("time", &ParticleSizeKey::time).Field("size", &ParticleSizeKey::size);
    }
};
struct ParticleColorKey {
    float time = 0;
    Color color = Color::White();  // times the particle's start colour, alpha included
    static void Reflect(Fields<ParticleColorKey>& f) {
        f.Field("time", &ParticleColorKey::time).Field("color", &ParticleColorKey::color);
    }
};

// One live particle, in the effect's simulation space.
struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};
    float age = 0;       // s
    float lifetime = 1;  // s
    float size = 1;      // m, at birth
    Color color = Color::White();
};

class ParticleSimulation;

class ParticleSystem : public Component {
public:
    // ---- playing ----
    bool playOnAwake = true;
    bool looping = true;
    float duration = 5;  // s, 0.05 to 3600: one cycle of emission and bursts
    // ---- emission ----
    float emissionRate = 10;  // particles a second, 0 to 10000
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;  // 1 to 100000; emission past it is dropped
    // ---- each particle at birth ----
    ParticleRange startLifetime{5};  // s, 0.01 to 600
    ParticleRange startSpeed{1};     // m/s, -1000 to 1000, along the shape's direction
    ParticleRange startSize{0.1f};   // m, 0 to 100
    Color startColor = Color::White();
    // ---- over its life ----
    std::vector<ParticleSizeKey> sizeOverLife;    // none: the start size throughout
    std::vector<ParticleColorKey> colorOverLife;  // none: the start colour throughout
    float gravityModifier = 0;  // times 9.81 m/s² downward in the world, -100 to 100
    float drag = 0;             // 1/s, 0 to 100: the share of its speed a particle loses a second
    ParticleSpace simulationSpace = ParticleSpace::Local;
    // ---- where particles are born (the object's frame; the cone opens along +Z) ----
    ParticleShape shape = ParticleShape::Cone;
    float coneAngle = 25;        // degrees, 0 to 90: the cone's half-angle
    float radius = 0.1f;         // m, 0 to 1000: the cone's base or the sphere
    Vec3 boxSize{1, 1, 1};       // m, each 0 to 1000; a box emits along +Z
    // ---- drawing ----
    std::string texture;  // plain name of a sprite (assets/sprites/NAME.png); none: a soft round spot
    ParticleBlend blend = ParticleBlend::Alpha;
    float velocityStretch = 0;  // s, 0 to 10: a particle is drawn as long as its path in this much time
    bool lit = true;  // takes the scene's light where it is; off for what glows (a flash)
    // ---- randomness ----
    std::uint32_t randomSeed = 0;  // 0: the object's id picks the stream

    // Starts emitting from the cycle's beginning (particles still alive stay). Play and
    // Stop take the effects on the objects below with them (a splash under the water).
    void Play();
    // Stops emitting; the particles alive live out their lifetimes.
    void Stop();
    // Emits `count` particles now, playing or not (a burst on demand).
    void Emit(int count);
    // Removes every live particle.
    void Clear();
    bool IsPlaying() const { return playing_; }
    // Playing, or particles still alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& Particles() const { return particles_; }
    // Seconds into the current cycle.
    float CycleTime() const { return cycleTime_; }

    // Advances the effect by `dt` seconds: ages and moves the particles, drops the dead,
    // then emits what the rate and the bursts owe. ParticleSimulation calls it.
    void Simulate(float dt);

    // Whether `texture` names a sprite (a plain name) rather than the soft round spot.
    bool HasSprite() const;
    // From the simulation space to the world: the object's placement in local space,
    // else the identity.
    Mat4 SimulationToWorld() const;
    // What a particle of this age share (0 to 1) multiplies its start size and colour by.
    float SizeAt(float life) const;
    Color ColorAt(float life) const;
    // The box round every live particle in the world, grown by the largest drawn size.
    // False when there are none.
    bool WorldBounds(Vec3& min, Vec3& max) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<ParticleSystem>& t);

private:
    friend class ParticleSimulation;
    void PlayOwn();
    // The world's down in the simulation space (per metre of the world).
    Vec3 Down() const;
    void Spawn(int count, float frameTime);
    void EmitOver(float dt);
    void SeedStream();
    float Draw01();
    float Draw(const ParticleRange& r);

    std::vector<Particle> particles_;
    bool playing_ = false;
    int particleCount_ = 0;  // what dumps show; kept equal to particles_.size()
    float cycleTime_ = 0;
    float emitCarry_ = 0;  // particles owed by the rate, below one
    bool fresh_ = false;   // no step since Play: bursts at 0 are still to go off
    bool seeded_ = false;
    std::uint64_t stream_ = 0;
};

}  // namespace engine
