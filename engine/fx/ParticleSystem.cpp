/*
 * Simulates one particle effect: emission, motion and death, plus the curves and bounds used to
 * draw it. In each step Simulate ages and moves the live particles first, then EmitOver turns the
 * rate and the bursts into calls to Spawn, so new particles are not aged twice. Emit reaches Spawn
 * directly. Random values come from one stream per component through Draw01, so the number and
 * order of draws decide what a replay shows. Limits on settings such as rate, radius and duration
 * are applied where they are used; the fields keep the values they were given.
 */
#include "engine/fx/ParticleSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleSimulation.h"
#include "engine/platform/Log.h"
#include "engine/scene/Assets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace engine {

namespace {
constexpr float StandardGravity = 9.81f;
// However long a frame, a looping effect runs at most this many cycles in it.
constexpr int MaxCyclesPerStep = 64;
constexpr int MaxBurst = 10000;

// `x` is the stream's state: each call moves it on by a fixed odd step and returns a scrambled
// copy. Changing a constant or a shift changes every effect's replay.
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Linear between neighbouring keys, flat before the first and after the last; the keys must be in
// rising time order. With sizes 1 at time 0 and 0 at time 1, t = 0.25 gives 0.75. Two keys at one
// time make a step: the earlier holds at that moment, the later just after. `none` is the result
// without keys; callers pass 1 or white, which leave the start value as it is.
template <class Key, class V, class Get>
V Evaluate(const std::vector<Key>& keys, float t, V none, Get get) {
    if (keys.empty()) return none;
    if (t <= keys.front().time) return get(keys.front());
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const Key& a = keys[i - 1];
        const Key& b = keys[i];
        if (t <= b.time) {
            const float span = b.time - a.time;
            const float k = span > 0 ? (t - a.time) / span : 1.f;
            if constexpr (std::is_same_v<V, Color>) return Color::Lerp(get(a), get(b), k);
            else return get(a) + (get(b) - get(a)) * k;
        }
    }
    return get(keys.back());
}
}  // namespace

Json Codec<ParticleRange>::Write(const ParticleRange& v, WriteContext&) {
    if (v.min == v.max) return FloatToJson(v.min);
    return Json::array({FloatToJson(v.min), FloatToJson(v.max)});
}

// The target is assigned only once everything has been read, so a failed read keeps the old range.
// Ends may come in either order: [3, 1] becomes min 1, max 3.
void Codec<ParticleRange>::Read(const Json& j, ParticleRange& v, ReadContext& r) {
    if (j.is_number()) {
        float f = 0;
        if (ReadValue(j, f, r)) v = ParticleRange(f);
        return;
    }
    if (!j.is_array() || j.size() != 2) {
        r.Fail("expected a number or [min, max]");
        return;
    }
    float lo = 0, hi = 0;
    if (!ReadValue(j[0], lo, r) || !ReadValue(j[1], hi, r)) return;
    v = ParticleRange(std::min(lo, hi), std::max(lo, hi));
}

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("looping", &ParticleSystem::looping)
        .Field("duration", &ParticleSystem::duration)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("bursts", &ParticleSystem::bursts)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("sizeOverLife", &ParticleSystem::sizeOverLife)
        .Field("colorOverLife", &ParticleSystem::colorOverLife)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("drag", &ParticleSystem::drag)
        .Field("simulationSpace", &ParticleSystem::simulationSpace)
        .Field("shape", &ParticleSystem::shape)
        .Field("coneAngle", &ParticleSystem::coneAngle)
        .Field("radius", &ParticleSystem::radius)
        .Field("boxSize", &ParticleSystem::boxSize)
        .Field("texture", &ParticleSystem::texture)
        .Field("blend", &ParticleSystem::blend)
        .Field("velocityStretch", &ParticleSystem::velocityStretch)
        .Field("lit", &ParticleSystem::lit)
        .Field("randomSeed", &ParticleSystem::randomSeed)
        // The live state, for dumps: read back, "isPlaying" plays the effect from the
        // start of its cycle; the count is the simulation's and is set again at wake.
        .Field("isPlaying", &ParticleSystem::playing_)
        .Field("particleCount", &ParticleSystem::particleCount_);
    t.Operation("Play", &ParticleSystem::Play)
        .Operation("Stop", &ParticleSystem::Stop)
        .Operation("Clear", &ParticleSystem::Clear)
        .Operation("Emit", &ParticleSystem::Emit);
}

void ParticleSystem::Awake() {
    particleCount_ = static_cast<int>(particles_.size());
    if (!HasSprite() && !texture.empty())
        Log::Warning("ParticleSystem on '{}': texture '{}' is not a plain name; the soft round spot is drawn instead",
                     Name(), texture);
    // A scene file may have set playing_ already. It is cleared first because PlayOwn returns
    // early on a playing effect and would leave the cycle unprepared.
    if (playOnAwake || playing_) {
        playing_ = false;
        PlayOwn();
    }
}

void ParticleSystem::OnEnable() { ParticleSimulation::Of(GetWorld()).Track(*this); }

// Looks the simulation up with GetSystem, not Of, so that disabling an effect never adds a system
// to the world.
void ParticleSystem::OnDisable() {
    if (auto* simulation = GetWorld().GetSystem<ParticleSimulation>()) simulation->Untrack(*this);
}

void ParticleSystem::Play() {
    for (ParticleSystem* e : GetGameObject().GetComponentsInChildren<ParticleSystem>(true)) e->PlayOwn();
}

// Playing an effect that already plays changes nothing: its cycle is not restarted. Otherwise the
// cycle and the fraction owed by the rate start from zero, while the particles and the random
// stream carry on.
void ParticleSystem::PlayOwn() {
    if (playing_) return;
    playing_ = true;
    cycleTime_ = 0;
    emitCarry_ = 0;
    fresh_ = true;
}

void ParticleSystem::Stop() {
    for (ParticleSystem* e : GetGameObject().GetComponentsInChildren<ParticleSystem>(true)) e->playing_ = false;
}

void ParticleSystem::Clear() {
    particles_.clear();
    particleCount_ = 0;
}

// A frame time of 0 gives the particles age 0, so all of them start on the shape. A negative count
// emits nothing.
void ParticleSystem::Emit(int count) { Spawn(std::clamp(count, 0, MaxBurst), 0); }

void ParticleSystem::SeedStream() {
    // Seeded once, at the first draw: later changes to randomSeed have no effect, and Play
    // continues the stream instead of repeating it.
    if (seeded_) return;
    seeded_ = true;
    std::uint64_t s = ParticleSimulation::Of(GetWorld()).Seed();
    // The right side is evaluated first, so `s` has already been advanced by SplitMix when the
    // result is mixed into it. Splitting this line in another order would change every stream.
    s ^= SplitMix(s) + (randomSeed != 0 ? randomSeed : GetGameObject().Id());
    stream_ = SplitMix(s);
}

float ParticleSystem::Draw01() {
    SeedStream();
    // The shift keeps the top 24 bits, which a float holds exactly, so the result is at least 0
    // and always below 1.
    return static_cast<float>(static_cast<double>(SplitMix(stream_) >> 40) / static_cast<double>(1ull << 24));
}

float ParticleSystem::Draw(const ParticleRange& r) {
    // Draws even when both ends are equal, so that turning a fixed value into a range does not
    // shift the draws after it.
    const float u = Draw01();
    return r.min == r.max ? r.min : r.min + (r.max - r.min) * u;
}

Vec3 ParticleSystem::Down() const {
    if (simulationSpace == ParticleSpace::World) return Vec3(0, -1, 0);
    // An object scaled flat has no frame to turn gravity into: its particles float.
    const glm::mat3 m(GetTransform().LocalToWorldMatrix());
    if (std::abs(glm::determinant(m)) < 1e-12f) return Vec3(0);
    // The inverse also undoes the object's scale. At a uniform scale of 2 this is 0.5 long, so
    // gravity of 9.81 becomes 4.905 in local units, which is 9.81 again once drawn in the world.
    return glm::inverse(m) * Vec3(0, -1, 0);
}

bool ParticleSystem::HasSprite() const { return !texture.empty() && Assets::IsPlainName(texture); }

Mat4 ParticleSystem::SimulationToWorld() const {
    return simulationSpace == ParticleSpace::Local ? GetTransform().LocalToWorldMatrix() : Mat4(1);
}

float ParticleSystem::SizeAt(float life) const {
    return Evaluate(sizeOverLife, life, 1.f, [](const ParticleSizeKey& k) { return k.size; });
}

Color ParticleSystem::ColorAt(float life) const {
    return Evaluate(colorOverLife, life, Color::White(), [](const ParticleColorKey& k) { return k.color; });
}

void ParticleSystem::Spawn(int count, float frameTime) {
    // Goes negative when maxParticles is lowered below the live count; nothing is then spawned,
    // and the surplus dies of age.
    const int room = std::clamp(maxParticles, 1, 100000) - static_cast<int>(particles_.size());
    count = std::min(count, room);
    if (count <= 0) return;
    const Mat4& toWorld = GetTransform().LocalToWorldMatrix();
    const Quat rotation = GetTransform().Rotation();
    const bool world = simulationSpace == ParticleSpace::World;
    const Vec3 down = Down();
    const float g = StandardGravity * std::clamp(gravityModifier, -100.f, 100.f);
    for (int i = 0; i < count; ++i) {
        Vec3 position{0};
        Vec3 direction{0, 0, 1};
        switch (shape) {
        case ParticleShape::Point:
            break;
        case ParticleShape::Cone: {
            // Evenly over the base disc, and evenly over the cap of directions in the cone.
            const float r = std::clamp(radius, 0.f, 1000.f) * std::sqrt(Draw01());
            const float a = Draw01() * 6.2831853f;
            position = Vec3(r * std::cos(a), r * std::sin(a), 0);
            const float cosMax = std::cos(glm::radians(std::clamp(coneAngle, 0.f, 90.f)));
            // `c` is the cosine of the angle to +Z. Even steps in it cover equal areas of the cap:
            // an angle of 0 gives 1, straight ahead, and 90 degrees spreads over the half sphere.
            const float c = 1 - Draw01() * (1 - cosMax);
            const float s = std::sqrt(std::max(0.f, 1 - c * c));
            const float b = Draw01() * 6.2831853f;
            direction = Vec3(s * std::cos(b), s * std::sin(b), c);
            break;
        }
        case ParticleShape::Sphere: {
            const float z = Draw01() * 2 - 1;
            const float a = Draw01() * 6.2831853f;
            const float s = std::sqrt(std::max(0.f, 1 - z * z));
            direction = Vec3(s * std::cos(a), s * std::sin(a), z);
            // The cube root fills the volume evenly: a draw of 0.125 lands at half the radius,
            // which encloses an eighth of the sphere. Particles fly straight out from the centre.
            position = direction * (std::clamp(radius, 0.f, 1000.f) * std::cbrt(Draw01()));
            break;
        }
        case ParticleShape::Box: {
            const Vec3 size = glm::clamp(boxSize, Vec3(0), Vec3(1000));
            position = (Vec3(Draw01(), Draw01(), Draw01()) - 0.5f) * size;
            break;
        }
        }
        Particle p;
        p.lifetime = std::clamp(Draw(startLifetime), 0.01f, 600.f);
        p.size = std::clamp(Draw(startSize), 0.f, 100.f);
        p.color = startColor;
        const float speed = std::clamp(Draw(startSpeed), -1000.f, 1000.f);
        if (world) {
            p.position = Vec3(toWorld * Vec4(position, 1));
            // Only the rotation is applied, not the scale, so startSpeed stays in metres a second
            // in world space.
            p.velocity = rotation * direction * speed;
        } else {
            p.position = position;
            p.velocity = direction * speed;
        }
        // Particles the rate owes over a frame are spread over it, so a stream stays a
        // stream at a low frame rate: each starts as far along as its share of the frame.
        if (frameTime > 0) {
            // Four particles over 0.1 s get ages 0.0875, 0.0625, 0.0375 and 0.0125, the middles of
            // four equal shares. The cap just under the lifetime keeps a short-lived particle from
            // being born dead.
            const float age = std::min(frameTime * (static_cast<float>(count - i) - 0.5f) / static_cast<float>(count),
                                       p.lifetime * 0.999f);
            p.age = age;
            p.velocity += down * (g * age);
            p.position += p.velocity * age;
        }
        particles_.push_back(p);
    }
    particleCount_ = static_cast<int>(particles_.size());
}

void ParticleSystem::Simulate(float dt) {
    if (!(dt > 0)) return;
    // Age and move; the dead go (the last one takes a dead one's place).
    const float g = StandardGravity * std::clamp(gravityModifier, -100.f, 100.f);
    const Vec3 gravity = Down() * g;
    // Drag 2 over 0.1 s keeps 0.8 of the speed. The floor at 0 makes strong drag or a long frame
    // stop a particle, not reverse it.
    const float keep = std::max(0.f, 1 - std::clamp(drag, 0.f, 100.f) * dt);
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // `i` stays put because the particle moved in here has not been aged yet. The list is
            // therefore not in order of birth.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        ++i;
    }
    if (playing_) EmitOver(dt);
    particleCount_ = static_cast<int>(particles_.size());
}

void ParticleSystem::EmitOver(float dt) {
    const float cycle = std::clamp(duration, 0.05f, 3600.f);
    // The fraction is carried over so that low rates still emit: 25 a second at 0.1 s steps owes
    // 2.5, spawns 2 and keeps 0.5, then spawns 3. These go before the bursts and so take the free
    // room first.
    emitCarry_ += std::clamp(emissionRate, 0.f, 10000.f) * dt;
    const int owed = static_cast<int>(std::floor(emitCarry_));
    emitCarry_ -= static_cast<float>(owed);
    Spawn(owed, dt);
    // Bursts whose time falls in [from, to) of a cycle; the first step after Play starts
    // below 0 so that a burst at 0 goes off.
    auto burstsIn = [&](float from, float to, bool end) {
        // The open end keeps a burst on the border between two steps from going off in both.
        for (const ParticleBurst& b : bursts)
            if (b.time >= from && (b.time < to || (end && b.time <= to))) Spawn(std::clamp(b.count, 0, MaxBurst), 0);
    };
    float from = fresh_ ? -1.f : cycleTime_;
    fresh_ = false;
    float t = cycleTime_ + dt;
    for (int cycles = 0; t >= cycle; ++cycles) {
        if (!looping) {
            // The last step includes the cycle's end, since no later step would pick up a burst
            // placed exactly there.
            burstsIn(from, cycle, true);
            playing_ = false;
            cycleTime_ = cycle;
            return;
        }
        // Finishes this cycle, then goes on from 0 with the rest. With a duration of 5, a step of
        // 0.2 from 4.9 covers 4.9 to 5, then 0 to 0.1.
        burstsIn(from, cycle, false);
        t -= cycle;
        from = 0;
        // At the limit the remaining whole cycles are dropped without their bursts. The time left
        // is below one cycle, which ends the loop and keeps the phase.
        if (cycles + 1 >= MaxCyclesPerStep) t = std::fmod(t, cycle);
    }
    burstsIn(from, t, false);
    cycleTime_ = t;
}

bool ParticleSystem::WorldBounds(Vec3& min, Vec3& max) const {
    if (particles_.empty()) return false;
    Vec3 lo(particles_.front().position), hi(lo);
    float largest = 0, fastest = 0;
    for (const Particle& p : particles_) {
        lo = glm::min(lo, p.position);
        hi = glm::max(hi, p.position);
        largest = std::max(largest, p.size);
        fastest = std::max(fastest, glm::length(p.velocity));
    }
    float grow = 1;
    for (const ParticleSizeKey& k : sizeOverLife) grow = std::max(grow, k.size);
    const Mat4 toWorld = SimulationToWorld();
    min = Vec3(std::numeric_limits<float>::max());
    max = -min;
    // A rotated box reaches its extremes at corners other than lo and hi, so all eight are
    // transformed.
    for (int c = 0; c < 8; ++c) {
        const Vec3 corner((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z);
        const Vec3 w(toWorld * Vec4(corner, 1));
        min = glm::min(min, w);
        max = glm::max(max, w);
    }
    const float scale = simulationSpace == ParticleSpace::Local ? std::max({GetTransform().LossyScale().x, GetTransform().LossyScale().y, GetTransform().LossyScale().z}) : 1.f;
    // Half the largest size plus the longest stretch: size 0.2 with a curve peak of 2 gives 0.2,
    // and speed 10 with a stretch of 0.05 s adds 0.5. The two may come from different particles,
    // which only makes the box larger.
    const float margin = largest * grow * 0.5f + fastest * scale * std::clamp(velocityStretch, 0.f, 10.f);
    min -= Vec3(margin);
    max += Vec3(margin);
    return true;
}

}  // namespace engine
