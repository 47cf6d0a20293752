// Particle effects: emission by rate and bursts, lifetimes, stopping, the cap, simulation
// space under a moving parent, curves over life, determinism and what dumps show.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/EngineTypes.h"
#include "engine/fx/ParticleSimulation.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/SceneIO.h"
#include "support/TempDir.h"
#include "support/WorldSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace engine;
using testing_support::Named;
using testing_support::RunFor;

namespace {

// A step that adds up exactly in binary, so counts over time have one right answer.
constexpr float Step = 1.0f / 64;

// Registers the component types so that scenes and dumps can name them, and offers effects that
// hold still until a test sets them going.
class ParticleTest : public testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        RegisterEngineTypes();
    }
    void TearDown() override { Log::SetConsole(true); }

    // An effect that emits straight along +Z from a point, never dying unless told; its
    // object is inactive, so it wakes (and plays on awake) when the test activates it.
    ParticleSystem* Effect(World& world, const char* name = "Effect") {
        GameObject* o = world.CreateObject(name);
        // Switched off before the component is added, so rate, bursts and the rest can be set
        // first. An effect already awake would start its cycle with the defaults.
        o->SetActive(false);
        auto* e = o->AddComponent<ParticleSystem>();
        e->shape = ParticleShape::Point;
        // Longer than any test that leaves it alone runs, so the number living equals the number
        // emitted.
        e->startLifetime = 100;
        e->startSpeed = 0;
        e->emissionRate = 0;
        return e;
    }
    ParticleSystem* FromScene(World& world, const char* object) {
        GameObject* o = Named(world, object);
        // Passes a missing object on as null, so the caller's own check reports it.
        return o ? o->GetComponent<ParticleSystem>() : nullptr;
    }

    World world;
};

// Times are in seconds. `expected` counts the particles alive at the end, which here means all
// that were emitted.
struct EmissionCase {
    const char* name;
    float rate;
    std::vector<ParticleBurst> bursts;
    bool looping;
    float duration;
    double seconds;
    int expected;
    bool playingAfter;
};

TEST_F(ParticleTest, EmitsWhatTheRateAndTheBurstsOweOverTime) {
    // The looping bursts run for 2.25 s with a cycle of 1 s: the one at 0 goes off at 0, 1 and 2,
    // the one at 0.5 twice, so 3 * 5 + 2 * 3 = 21. The rate that stops gives 32 * 0.5 = 16, and
    // the last case 16 + 10 = 26.
    const EmissionCase cases[] = {
        {"rate alone", 32, {}, true, 5, 1.0, 32, true},
        {"rate for half a second", 32, {}, true, 5, 0.5, 16, true},
        {"rate stops with a cycle that does not loop", 32, {}, false, 0.5, 1.0, 16, false},
        {"bursts once a cycle, the one at 0 included", 0, {{0, 5}, {0.5f, 3}}, true, 1, 2.25, 21, true},
        {"a burst at the very end of a cycle that does not loop", 0, {{1, 4}}, false, 1, 1.5, 4, false},
        {"a burst past the cycle never goes off", 0, {{2, 4}}, true, 1, 3.0, 0, true},
        {"rate and bursts together", 16, {{0.25f, 10}}, true, 1, 1.0, 26, true},
    };
    for (const EmissionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A world for each case, so no effect from an earlier one runs along.
        World w;
        ParticleSystem* e = Effect(w);
        e->emissionRate = c.rate;
        e->bursts = c.bursts;
        e->looping = c.looping;
        e->duration = c.duration;
        // Comes last: activating wakes the effect and starts it with the settings made above.
        e->GetGameObject().SetActive(true);
        ASSERT_TRUE(e->IsPlaying());
        RunFor(w, c.seconds, Step);
        EXPECT_EQ(e->ParticleCount(), c.expected);
        EXPECT_EQ(e->IsPlaying(), c.playingAfter);
    }
}

TEST_F(ParticleTest, ParticlesDieAtTheEndOfTheirLifetime) {
    ParticleSystem* e = Effect(world);
    e->startLifetime = 0.5f;
    e->bursts = {{0, 10}};
    e->GetGameObject().SetActive(true);
    // 31 steps of 1/64 are 0.484 s and two more make 0.516 s. Step 32, the exact half second, is
    // passed over, so the test doesn't fix which side of it a particle dies on.
    RunFor(world, 31 * Step, Step);
    EXPECT_EQ(e->ParticleCount(), 10) << "just short of half a second";
    RunFor(world, 2 * Step, Step);
    EXPECT_EQ(e->ParticleCount(), 0) << "just past it";
    EXPECT_TRUE(e->IsPlaying()) << "the cycle goes on; only its particles are gone";
}

TEST_F(ParticleTest, StopEndsEmissionAndLetsTheLivingLiveOut) {
    ParticleSystem* e = Effect(world);
    // 64 a second at 64 steps a second is one particle a step, so 0.5 s gives 32 and the later
    // 0.25 s gives 16.
    e->emissionRate = 64;
    e->startLifetime = 1;
    e->GetGameObject().SetActive(true);
    RunFor(world, 0.5, Step);
    ASSERT_EQ(e->ParticleCount(), 32);
    e->Stop();
    EXPECT_FALSE(e->IsPlaying());
    // Playing means still emitting; alive also covers particles left over after the stop. Code
    // that waits for an effect to vanish needs the second.
    EXPECT_TRUE(e->IsAlive());
    RunFor(world, 0.25, Step);
    EXPECT_GT(e->ParticleCount(), 0) << "the living still fly";
    EXPECT_LE(e->ParticleCount(), 32) << "nothing new is born";
    // Together with the 0.25 s before, 1.25 s have passed since the stop, more than the 1 s
    // lifetime, so even the youngest is gone.
    RunFor(world, 1.0, Step);
    EXPECT_EQ(e->ParticleCount(), 0);
    EXPECT_FALSE(e->IsAlive());
    e->Play();
    RunFor(world, 0.25, Step);
    EXPECT_EQ(e->ParticleCount(), 16) << "playing again starts a fresh cycle";
}

TEST_F(ParticleTest, NeverHoldsMoreThanItsMaximum) {
    ParticleSystem* e = Effect(world);
    e->emissionRate = 1000;
    // Ten times the cap at the very first moment, on top of a high rate. None die within the
    // second, so the count stays at 50 and the surplus is dropped.
    e->bursts = {{0, 500}};
    e->maxParticles = 50;
    e->GetGameObject().SetActive(true);
    RunFor(world, 1.0, Step);
    EXPECT_EQ(e->ParticleCount(), 50);
    e->Emit(10);
    EXPECT_EQ(e->ParticleCount(), 50) << "a burst on demand is capped too";
}

TEST_F(ParticleTest, AnEffectThatDoesNotPlayOnAwakeWaitsForPlayAndEmitWorksWithoutIt) {
    ParticleSystem* e = Effect(world);
    e->playOnAwake = false;
    e->emissionRate = 64;
    e->GetGameObject().SetActive(true);
    RunFor(world, 0.5, Step);
    EXPECT_FALSE(e->IsPlaying());
    EXPECT_EQ(e->ParticleCount(), 0);
    e->Emit(3);
    // Checked without a tick in between: Emit makes its particles at once and does not start the
    // cycle.
    EXPECT_EQ(e->ParticleCount(), 3);
    EXPECT_TRUE(Registry::Get().Find("ParticleSystem")->Call(*e, "Play")) << "buttons and events call it by name";
    RunFor(world, 0.5, Step);
    // The three from Emit are still there, because Play adds to what lives and does not clear it,
    // and 64 a second for half a second adds 32.
    EXPECT_EQ(e->ParticleCount(), 3 + 32);
}

TEST_F(ParticleTest, LocalParticlesFollowTheirParentAndWorldOnesStayBehind) {
    ASSERT_TRUE(world.LoadSceneNow(testing_support::Fixture("scenes/Particles.json")));
    // One step before the cart moves, so both particles are born at its old place and the move can
    // tell the two spaces apart.
    world.Tick(Step);
    GameObject* cart = Named(world, "Cart");
    struct Case {
        const char* effect;
        float expectedX;
    } cases[] = {{"LocalDust", 5}, {"WorldDust", 0}};
    cart->GetTransform().SetPosition(Vec3(5, 0, 0));
    RunFor(world, 0.25, Step);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        ParticleSystem* e = FromScene(world, c.effect);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->ParticleCount(), 1);
        // Stored positions are in the effect's simulation space, so they are taken to the world
        // before comparing. The fourth component of 1 makes the matrix's translation count.
        const Vec3 at = Vec3(e->SimulationToWorld() * Vec4(e->Particles()[0].position, 1));
        EXPECT_NEAR(at.x, c.expectedX, 1e-4);
        Vec3 lo, hi;
        ASSERT_TRUE(e->WorldBounds(lo, hi));
        EXPECT_LE(lo.x, at.x);
        EXPECT_GE(hi.x, at.x) << "the bounds the renderer culls by hold the particle";
    }
}

TEST_F(ParticleTest, WaterFallsUnderGravityAndFadesOverItsLife) {
    ASSERT_TRUE(world.LoadSceneNow(testing_support::Fixture("scenes/Particles.json")));
    ParticleSystem* water = FromScene(world, "Water");
    ASSERT_NE(water, nullptr);
    // The first tick wakes the loaded objects, so whether they play on awake can be judged from
    // here.
    world.Tick(Step);
    EXPECT_FALSE(water->IsPlaying()) << "a tap's water waits to be turned on";
    water->Play();
    RunFor(world, 0.3, Step);
    ASSERT_GT(water->ParticleCount(), 20);
    for (const Particle& p : water->Particles()) {
        EXPECT_LT(p.position.y, 1.0f) << "below the spout";
        EXPECT_LT(p.velocity.y, 0.f) << "falling";
    }
    ParticleSystem* splash = FromScene(world, "Splash");
    EXPECT_TRUE(splash->IsPlaying()) << "playing the water plays the splash under it";
    EXPECT_GT(splash->ParticleCount(), 0);
    water->Stop();
    EXPECT_FALSE(splash->IsPlaying()) << "and stopping it stops both";
    EXPECT_NEAR(water->ColorAt(0).a, 1, 1e-6);
    // Halfway through its life the water is half transparent: the alpha runs in a straight line
    // from 1 to 0.
    EXPECT_NEAR(water->ColorAt(0.5f).a, 0.5, 1e-6);
    EXPECT_NEAR(water->ColorAt(1).a, 0, 1e-6);
    ParticleSystem* motes = FromScene(world, "Motes");
    // Pairs of life fraction and expected size. The curve climbs from 0 to 1 at 0.2 and falls to
    // 0.5 at the end, so 0.6, halfway down, gives 0.75. Fractions of -1 and 2 take the value of
    // the nearest end.
    const float sizes[][2] = {{-1, 0}, {0, 0}, {0.1f, 0.5f}, {0.2f, 1}, {0.6f, 0.75f}, {1, 0.5f}, {2, 0.5f}};
    for (const auto& [life, size] : sizes) EXPECT_NEAR(motes->SizeAt(life), size, 1e-6) << "at " << life;
    EXPECT_NEAR(water->SizeAt(0.5f), 1, 1e-6) << "no curve: the start size throughout";
}

// Positions of every effect's particles after a second of play.
std::vector<Vec3> RunScene(std::uint64_t seed) {
    World w;
    // Added before the scene is loaded, so the given seed is in place when the first particle is
    // drawn.
    w.AddSystem(std::make_unique<ParticleSimulation>(seed));
    // Not an ASSERT, as those can be used just in functions that return void.
    EXPECT_TRUE(w.LoadSceneNow(testing_support::Fixture("scenes/Particles.json")));
    Named(w, "Water")->GetComponent<ParticleSystem>()->Play();
    RunFor(w, 1.0, Step);
    std::vector<Vec3> out;
    for (const char* name : {"Water", "Splash", "Motes"})
        for (const Particle& p : Named(w, name)->GetComponent<ParticleSystem>()->Particles()) out.push_back(p.position);
    return out;
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticlesAndAnotherSeedOthers) {
    const std::vector<Vec3> a = RunScene(7), b = RunScene(7), c = RunScene(8);
    // Two empty lists would be equal too and prove nothing.
    ASSERT_FALSE(a.empty());
    // Exact equality of floats is meant: the same seed and the same steps have to repeat the same
    // arithmetic.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(ParticleTest, EffectsDrawFromTheirOwnStreamAndLeaveTheGameSourceAlone) {
    // Notes the first value after seeding, seeds the same way again and lets a whole scene run.
    // Were a single particle to draw from the game's source, the next value would no longer be
    // that first one.
    Random::InitState(3);
    const float before = Random::Value();
    Random::InitState(3);
    (void)RunScene(7);
    EXPECT_EQ(Random::Value(), before);
}

TEST_F(ParticleTest, DumpsShowWhetherAnEffectPlaysAndHowManyParticlesLive) {
    ASSERT_TRUE(world.LoadSceneNow(testing_support::Fixture("scenes/Particles.json")));
    RunFor(world, 0.5, Step);
    const Json dump = SceneIO::DumpScene(world);
    // Searches the dumped tree for an object's id and returns the fields of its particle
    // component. An id that isn't found gives a null value, which fails the comparisons below.
    auto fields = [&](std::uint32_t id) {
        Json out;
        // A std::function and not a plain lambda, because it calls itself by name for the
        // children.
        std::function<void(const Json&)> walk = [&](const Json& objects) {
            for (const Json& o : objects) {
                if (o.value("id", 0u) == id)
                    for (const Json& c : o["components"])
                        if (c["type"] == "ParticleSystem") out = c["fields"];
                if (o.contains("children")) walk(o["children"]);
            }
        };
        walk(dump["objects"]);
        return out;
    };
    const Json water = fields(5), motes = fields(6);
    EXPECT_EQ(water["isPlaying"], false);
    EXPECT_EQ(water["particleCount"], 0);
    EXPECT_EQ(motes["isPlaying"], true);
    EXPECT_EQ(motes["particleCount"], FromScene(world, "Motes")->ParticleCount());
    ASSERT_TRUE(water["startSpeed"].is_array()) << "a range is written as its two ends";
    // Read back as float before comparing, because 0.2f and the double 0.2 are different numbers.
    EXPECT_EQ(water["startSpeed"][0].get<float>(), 0.2f);
    EXPECT_EQ(water["startSpeed"][1].get<float>(), 0.4f);
    ASSERT_TRUE(motes["startSize"].is_number()) << "and a single value as a number";
    EXPECT_EQ(motes["startSize"].get<float>(), 0.03f);

    // Read back, a playing effect plays again and the count is the simulation's own.
    World again;
    const Json scene = {{"name", "Again"}, {"objects", dump["objects"]}};
    ASSERT_EQ(SceneIO::Build(again, scene["objects"], nullptr, "dump", SceneIO::IdMode::Scene).errors, 0);
    // A tick of no length wakes the objects without letting time pass, so nothing has been emitted
    // yet. A count copied from the dump would show up here.
    again.Tick(0);
    EXPECT_TRUE(FromScene(again, "Motes")->IsPlaying());
    EXPECT_EQ(FromScene(again, "Motes")->ParticleCount(), 0);
    EXPECT_FALSE(FromScene(again, "Water")->IsPlaying());
}

TEST_F(ParticleTest, ARangeThatIsNeitherANumberNorTwoEndsIsReportedAndLeftAsItWas) {
    const Json objects = Json::parse(R"([{"id": 1, "name": "Bad", "components": [{"type": "ParticleSystem",
        "fields": {"startSpeed": "fast", "startSize": [1, 2, 3], "startLifetime": [3, 1]}}]}])");
    const SceneIO::BuildResult r = SceneIO::Build(world, objects, nullptr, "bad.json", SceneIO::IdMode::Scene);
    // Two and not three: the word and the list of three are refused and those fields keep their
    // defaults, while [3, 1] is a valid pair in the wrong order.
    EXPECT_EQ(r.errors, 2);
    ParticleSystem* e = FromScene(world, "Bad");
    EXPECT_EQ(e->startSpeed.min, 1);
    EXPECT_EQ(e->startSize.max, 0.1f);
    EXPECT_EQ(e->startLifetime.min, 1) << "ends given the wrong way round are put in order";
    EXPECT_EQ(e->startLifetime.max, 3);
}

TEST_F(ParticleTest, ATextureThatIsNotAPlainNameIsReportedAndTheSoftSpotDrawn) {
    struct Case {
        const char* texture;
        bool sprite;
        bool warned;
    } cases[] = {{"", false, false}, {"Dust", true, false}, {"../secret", false, true}, {".hidden", false, true}};
    // An empty name is a legitimate choice of the round spot and gives no warning. The names with
    // path parts or a leading dot end at the same spot but are reported.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texture);
        LogCapture log;
        World w;
        ParticleSystem* e = Effect(w);
        // Set before activation, so the name is already there when the effect wakes and the
        // warning falls inside this case's capture.
        e->texture = c.texture;
        e->GetGameObject().SetActive(true);
        EXPECT_EQ(e->HasSprite(), c.sprite);
        EXPECT_EQ(log.Contains(LogLevel::Warning, "is not a plain name; the soft round spot is drawn instead"), c.warned);
    }
}

TEST_F(ParticleTest, GravityPullsDownInTheWorldWhateverTheSpaceTurnAndScale) {
    // Half a second of free fall is 0.5 * 9.81 * 0.25, about 1.23 m. Stepping at 1/64 s overshoots
    // by about 0.5 * 9.81 * 0.5 / 64 = 0.04 m, which the tolerance of 0.05 allows. A scale with a
    // zero axis can't be inverted, so there the drop is 0.
    struct Case {
        const char* name;
        ParticleSpace space;
        Vec3 euler;
        Vec3 scale;
        float expectedDrop;  // m after half a second
    } cases[] = {
        {"world", ParticleSpace::World, Vec3(0, 0, 90), Vec3(1), 0.5f * 9.81f * 0.25f},
        {"local, turned on its side", ParticleSpace::Local, Vec3(0, 0, 90), Vec3(1), 0.5f * 9.81f * 0.25f},
        {"local, turned and scaled", ParticleSpace::Local, Vec3(30, 45, 0), Vec3(2, 0.5f, 3), 0.5f * 9.81f * 0.25f},
        {"local, scaled flat: no frame to fall in", ParticleSpace::Local, Vec3(0), Vec3(1, 0, 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        ParticleSystem* e = Effect(w);
        e->simulationSpace = c.space;
        e->gravityModifier = 1;
        e->GetTransform().SetPosition(Vec3(1, 5, 2));
        e->GetTransform().SetEulerAngles(c.euler);
        e->GetTransform().SetLocalScale(c.scale);
        e->GetGameObject().SetActive(true);
        e->Emit(1);
        // Taken in world space, since a local effect stores positions in its own turned and scaled
        // frame, where "down" is another direction.
        const Vec3 start = Vec3(e->SimulationToWorld() * Vec4(e->Particles()[0].position, 1));
        RunFor(w, 0.5, Step);
        const Vec3 at = Vec3(e->SimulationToWorld() * Vec4(e->Particles()[0].position, 1));
        // Velocity first, then position, each step: a step's worth (3 %) past the exact fall.
        EXPECT_NEAR(start.y - at.y, c.expectedDrop, 0.05f);
        // Sideways movement would mean that gravity had turned with the object, so x and z are
        // held to a millimetre.
        EXPECT_NEAR(at.x, start.x, 1e-3f);
        EXPECT_NEAR(at.z, start.z, 1e-3f);
    }
}

}  // namespace
