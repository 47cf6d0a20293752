// The pistol, its bullet and the traps on a small fixture: a player body whose camera looks
// down +Z, a muzzle ahead of the eye with its flash, two enemies ("Enemy" Hagwen and
// "Enemy1" Grandpa) with their trigger volumes out to the side and their feet below the eye
// as in the house, and targets placed straight ahead for the probe to rest on. The shots
// counting down, the flash's hide, which presses make a bullet, the bullet's flight to the
// enemy last probed and her freeze, the fixed trap snapping on the player's body, and a
// dropped trap's lifetime drawn from the seed.
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Light.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Random.h"
#include "engine/scene/Template.h"
#include "game/core/SaveData.h"
#include "game/enemies/EnemyScript.h"
#include "game/enemies/NoiseSignal.h"
#include "game/interaction/DetectObjectThroughRayCast.h"
#include "game/player/PlayerHealthScript.h"
#include "game/weapons/BulletMoveScript.h"
#include "game/weapons/DestroyTrap.h"
#include "game/weapons/TrapScript.h"
#include "support/GameDataTest.h"
#include "support/WorldSteps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using D = DetectObjectThroughRayCast;

namespace {

constexpr float Dt = 1.0f / 60;

class WeaponsFixture : public testing_support::GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        AudioClips::SetRoot(testing_support::Fixture("assets"));
        // The probe's instance pointer and the noise signal are not held by the world, so what one
        // test leaves there would reach the next unless cleared here.
        D::instance = nullptr;
        noise::Lower();
        audio = world.AddSystem(std::make_unique<AudioSystem>());
        body = world.CreateObject("Body");
        body->SetTag("Player");
        GameObject* eye = world.CreateObject("Eye", &body->GetTransform());
        probe = body->AddComponent<D>();
        probe->cam = eye->AddComponent<Camera>();
        probe->FireSound = Sound("FireSound", "Win");
        probe->PistoEmptySound = Sound("PistoEmptySound", "Lose");
        GameObject* muzzle = world.CreateObject("Muzzle", &eye->GetTransform());
        // Off centre and turned 10 degrees, so that a bullet made at the eye or left unturned
        // fails the checks on where it starts: the quaternion dot would be cos 5 degrees, about
        // 0.996, under the limit of 0.99999.
        muzzle->GetTransform().SetLocalPosition({0.3f, -0.15f, 0.8f});
        muzzle->GetTransform().SetLocalEulerAngles({0, 10, 0});
        probe->BulletSpawnPoint = muzzle;
        flash = world.CreateObject("MuzzleFlash", &muzzle->GetTransform());
        sparks = flash->AddComponent<ParticleSystem>();
        sparks->playOnAwake = false;
        sparks->looping = false;
        sparks->duration = 0.1f;
        // With no steady emission, particles can come only from the burst, so a count above zero
        // means the flash really played.
        sparks->emissionRate = 0;
        sparks->bursts = {ParticleBurst{0, 12}};
        sparks->startLifetime = ParticleRange(0.05f);
        flash->AddComponent<Light>();
        flash->SetActive(false);
        probe->MuzzleFlash = flash;
        probe->Bullet = Template::Load("Bullet");
        // Both stand clear of the line the probe looks along. Grandpa is the nearer to the muzzle,
        // about 3.5 units against Hagwen's 6.5, and the homing test relies on that.
        hagwen = Enemy("Hagwen", "Enemy", {4, -1.5f, 6});
        grandpa = Enemy("Grandpa", "Enemy1", {-2, -1.5f, 3});
        probe->Hagwen = hagwen;
        probe->Grandpa = grandpa;
        world.Tick(Dt);
    }
    void TearDown() override {
        AudioClips::SetRoot("");
        GameDataTest::TearDown();
    }

    // Plays counts by the name of the object made here, so each sound needs its own. With
    // playOnAwake off, a recorded play comes from the code under test.
    Ref<AudioSource> Sound(const char* name, const char* clip) {
        auto* source = world.CreateObject(name)->AddComponent<AudioSource>();
        source->playOnAwake = false;
        source->clip = AudioClips::Load(clip);
        return source;
    }
    // An enemy's body as the house has it: a kinematic body with a trigger capsule.
    GameObject* Enemy(const char* name, const char* tag, const Vec3& at) {
        GameObject* e = world.CreateObject(name);
        e->SetTag(tag);
        e->GetTransform().SetPosition(at);
        auto* rb = e->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        rb->useGravity = false;
        auto* capsule = e->AddComponent<CapsuleCollider>();
        // A centre at half the height puts the feet at the object's origin: placed at y -1.5, the
        // capsule reaches from -1.5 to 0.3.
        capsule->SetCenter({0, 0.9f, 0});
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.8f);
        capsule->SetIsTrigger(true);
        e->AddComponent<EnemyScript>();
        return e;
    }
    // Puts a solid box straight ahead for one probe, then takes it away.
    void Probe(const std::string& tag) {
        GameObject* t = world.CreateObject(tag + "Target");
        t->SetTag(tag);
        // The near face stands at z 0.9, square on the camera's axis. The first tick lets the
        // probe meet the box and the second runs after it is destroyed, so a later shot goes by
        // what the probe remembers, not by what is in front of it.
        t->GetTransform().SetPosition({0, 0, 1.0f});
        t->AddComponent<BoxCollider>()->SetSize({0.2f, 0.2f, 0.2f});
        world.Tick(Dt);
        world.Destroy(t);
        world.Tick(Dt);
    }
    int Plays(const std::string& object) const {
        int n = 0;
        // Counts from the start of the world, as nothing here clears the events; expected numbers
        // in the tests are running totals. The cast is unchecked and needs the system's output to
        // be the recording one.
        for (const AudioEvent& e : static_cast<RecordingAudioOutput&>(audio->Output()).Events())
            if (e.kind == AudioEventKind::Play && e.object == object) ++n;
        return n;
    }
    std::vector<GameObject*> Bullets() const { return world.FindGameObjectsWithTag("Bullet"); }
    bool Frozen(GameObject* enemy) const { return enemy->GetComponent<EnemyScript>()->StandCheck; }

    World world;
    AudioSystem* audio = nullptr;
    GameObject* body = nullptr;
    GameObject* flash = nullptr;
    ParticleSystem* sparks = nullptr;
    GameObject* hagwen = nullptr;
    GameObject* grandpa = nullptr;
    D* probe = nullptr;
};

// ------------------------------------------------------------------ shots and the flash

TEST_F(WeaponsFixture, SixShotsCountDownThenTheEmptyPistolOnlyClicks) {
    struct Press {
        int left;        // shots left after the press
        int fired;       // fire sounds so far
        int clicked;     // empty sounds so far
        bool flashes;    // the press shows the flash
    };
    // The first six presses each spend a shot. The last two find none left: the count stays at 0,
    // the fire sounds stay at 6 and only the clicks go up.
    const Press presses[] = {{5, 1, 0, true}, {4, 2, 0, true}, {3, 3, 0, true}, {2, 4, 0, true},
                             {1, 5, 0, true}, {0, 6, 0, true}, {0, 6, 1, false}, {0, 6, 2, false}};
    EXPECT_EQ(probe->Bullets, 6);
    int press = 0;
    for (const Press& p : presses) {
        SCOPED_TRACE(++press);
        probe->FireBulletFunction();
        EXPECT_EQ(probe->Bullets, p.left);
        EXPECT_EQ(flash->ActiveSelf(), p.flashes);
        // The count and the flash are read straight after the call, but the sounds and particles
        // only once a frame has run.
        world.Tick(Dt);
        EXPECT_EQ(Plays("FireSound"), p.fired);
        EXPECT_EQ(Plays("PistoEmptySound"), p.clicked);
        if (p.flashes) {
            EXPECT_GT(sparks->ParticleCount(), 0);  // the burst went off
        }
        // Longer than the flash stays up, so the next press starts with it hidden and the check on
        // `flashes` sees that press alone.
        testing_support::RunFor(world, 0.2, Dt);
        EXPECT_FALSE(flash->ActiveSelf());
    }
    EXPECT_TRUE(Bullets().empty());  // no enemy was ever probed
}

TEST_F(WeaponsFixture, RapidShotsHideTheFlashATenthOfASecondAfterTheEarliest) {
    probe->FireBulletFunction();
    testing_support::RunFor(world, 0.05, 0.01f);
    probe->FireBulletFunction();
    testing_support::RunFor(world, 0.04, 0.01f);
    EXPECT_TRUE(flash->ActiveSelf());
    // The second shot came at 0.05 s. Had it restarted the wait, the flash would stay up until
    // 0.15 s; hiding by 0.11 s shows that the first shot's hide still stands.
    testing_support::RunFor(world, 0.02, 0.01f);  // 0.11 s after the first shot
    EXPECT_FALSE(flash->ActiveSelf());
    EXPECT_EQ(probe->Bullets, 4);
}

// ------------------------------------------------------------------ the bullet

TEST_F(WeaponsFixture, ABulletIsMadeOnlyWhileTheProbeRemembersAnEnemy) {
    struct Case {
        std::vector<std::string> looks;  // what the probe rests on, in order, before the shot
        bool bullet;
    };
    const Case cases[] = {
        {{}, false},
        {{"Enemy"}, true},
        {{"Enemy1"}, true},
        {{"Enemy", "Door"}, true},      // a recognised target keeps the enemy flag
        {{"Enemy", "Untagged"}, false},  // a plain wall clears it
        {{"Untagged", "Enemy1", "CarFront"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.looks.empty() ? "nothing" : c.looks.front() + " .. " + c.looks.back());
        // Cleared by hand so that a case does not start with the enemy its predecessor looked at.
        probe->RayCastHitEnemyCheck = false;
        for (const std::string& tag : c.looks) Probe(tag);
        const int before = probe->Bullets;
        probe->FireBulletFunction();
        EXPECT_EQ(probe->Bullets, before - 1);  // spent either way
        const std::vector<GameObject*> made = Bullets();
        ASSERT_EQ(made.size(), c.bullet ? 1u : 0u);
        if (c.bullet) {
            // Out of the muzzle, turned as it is.
            const Transform& muzzle = probe->BulletSpawnPoint->GetTransform();
            EXPECT_LT(glm::distance(made[0]->GetTransform().Position(), muzzle.Position()), 1e-4f);
            // A quaternion and its negative are the same turn, so only the size of the dot product
            // counts.
            EXPECT_GT(std::abs(glm::dot(made[0]->GetTransform().Rotation(), muzzle.Rotation())), 1 - 1e-5f);
            // Removed before the next case, whose count of bullets must take in its own alone.
            world.Destroy(made[0]);
        }
        world.Tick(Dt);
        // An empty pistol makes no bullet whatever the probe remembers. Six cases use up exactly
        // the six shots, so a seventh added to the table depends on this refill.
        if (probe->Bullets == 0) probe->Bullets = 6;
    }
}

TEST_F(WeaponsFixture, TheBulletHomesOnTheEnemyLastProbedEvenPastANearerOneAndFreezesHer) {
    struct Case {
        const char* tag;
        bool hagwenHit;
    };
    // Hagwen's case is the telling one: Grandpa is nearer, so a bullet that chose by distance
    // would go to him.
    for (const Case c : {Case{"Enemy", true}, Case{"Enemy1", false}}) {
        SCOPED_TRACE(c.tag);
        GameObject* target = c.hagwenHit ? hagwen : grandpa;
        GameObject* other = c.hagwenHit ? grandpa : hagwen;
        // Both are released first, since the enemy frozen in the first case is the one who must
        // stay unfrozen in the second.
        target->GetComponent<EnemyScript>()->StandCheck = false;
        other->GetComponent<EnemyScript>()->StandCheck = false;
        Probe(c.tag);
        probe->FireBulletFunction();
        world.Tick(Dt);
        ASSERT_EQ(Bullets().size(), 1u);
        GameObject* bullet = Bullets()[0];
        const float speed = bullet->GetComponent<BulletMoveScript>()->speed;
        // Straight at her at its speed, never past her, while she walks away along +X.
        float gap = glm::distance(bullet->GetTransform().Position(), target->GetTransform().Position());
        int frames = 0;
        // Arrival means a gap of exactly zero, which the bullet gets only by landing on her
        // position rather than stepping across it. The cap is ten seconds of frames; using it up
        // fails the check after the loop.
        for (; frames < 600 && gap > 0; ++frames) {
            target->GetTransform().SetPosition(target->GetTransform().Position() + Vec3(0.5f * Dt, 0, 0));
            world.Tick(Dt);
            const float now = glm::distance(bullet->GetTransform().Position(), target->GetTransform().Position());
            // In one frame her walk can widen the gap by 0.5 / 60, about 0.008, and the bullet can
            // close it by no more than its own step plus hers. A larger change either way means a
            // jump or a wrong heading; the 1e-4 is for rounding.
            EXPECT_LE(now, gap + 0.5f * Dt + 1e-4f);
            EXPECT_GE(now, gap - (speed + 0.5f) * Dt - 1e-4f);
            gap = now;
        }
        EXPECT_LT(frames, 600);
        EXPECT_TRUE(Frozen(target));
        EXPECT_FALSE(Frozen(other));
        // Arrived, it rides along on her.
        for (int i = 0; i < 30; ++i) {
            // She now turns along Z and covers 0.25 in the 30 frames, so a bullet that stopped
            // where it hit would be left far outside the tolerance.
            target->GetTransform().SetPosition(target->GetTransform().Position() + Vec3(0, 0, 0.5f * Dt));
            world.Tick(Dt);
        }
        EXPECT_LT(glm::distance(bullet->GetTransform().Position(), target->GetTransform().Position()), 1e-3f);
        world.Destroy(bullet);
        world.Tick(Dt);
    }
}

// ------------------------------------------------------------------ the fixed trap

class TrapFixture : public WeaponsFixture {
protected:
    void SetUp() override {
        // The base comes first because everything below hangs on its world and body.
        WeaponsFixture::SetUp();
        health = body->AddComponent<PlayerHealthScript>();
        diePanel = world.CreateObject("DiePanel");
        // Hidden at the start, so that finding it active later shows that the caught sequence
        // opened it.
        diePanel->SetActive(false);
        health->DiePanel = diePanel;
        health->AttackAudio = Sound("AttackAudio", "Lose");
        GameObject* trap = world.CreateObject("CorridorTrap");
        trap->GetTransform().SetPosition({0, 0, -3});
        jaws = trap->AddComponent<Animator>();
        jaws->controller = "Trap";
        // As a child of the trap the volume sits at z -3 and, 0.6 deep, reaches from -2.7 to -3.3.
        // The animator is on the parent, so the script is handed it below.
        GameObject* volume = world.CreateObject("TrapVolume", &trap->GetTransform());
        auto* box = volume->AddComponent<BoxCollider>();
        box->SetSize({1, 2, 0.6f});
        box->SetIsTrigger(true);
        script = volume->AddComponent<TrapScript>();
        script->Anim = jaws;
        script->Audio = Sound("Snap", "Win");
        controller = body->AddComponent<CharacterController>();
        world.Tick(Dt);
    }
    // Walks the body along Z to `z`.
    void WalkTo(float z) {
        // Three units a second is 0.05 a frame. The walk ends within one such step of `z`, which
        // is close enough for a volume 0.3 deep on either side of its centre, and the 240 frames
        // allow for at most 12 units.
        const float step = (z > body->GetTransform().Position().z ? 3.0f : -3.0f) * Dt;
        for (int i = 0; i < 240 && std::abs(body->GetTransform().Position().z - z) > std::abs(step); ++i) {
            controller->Move({0, 0, step});
            world.Tick(Dt);
        }
    }

    PlayerHealthScript* health = nullptr;
    GameObject* diePanel = nullptr;
    Animator* jaws = nullptr;
    TrapScript* script = nullptr;
    CharacterController* controller = nullptr;
};

TEST_F(TrapFixture, EveryStepIntoTheTrapSnapsItAndTheFirstStartsTheCaughtSequence) {
    EXPECT_FALSE(jaws->GetBool("Trap"));
    WalkTo(-3);
    // The body spends several frames inside before it stops, yet there is one snap: going in is
    // what counts, not being in.
    EXPECT_EQ(Plays("Snap"), 1);
    EXPECT_TRUE(jaws->GetBool("Trap"));
    EXPECT_TRUE(health->Dead());
    EXPECT_TRUE(diePanel->ActiveSelf());
    EXPECT_EQ(Plays("AttackAudio"), 1);
    // Walking back out makes the next walk a fresh entry. The test moves the controller itself, so
    // the body goes on walking after the death.
    WalkTo(0);
    WalkTo(-3);
    EXPECT_EQ(Plays("Snap"), 2);
    EXPECT_TRUE(jaws->GetBool("Trap"));
    EXPECT_EQ(Plays("AttackAudio"), 1);  // a dead player is not caught twice
}

TEST_F(TrapFixture, AnEnemyWalkingThroughTheTrapLeavesItSet) {
    for (int i = 0; i < 60; ++i) {
        // Steps of 0.1 cannot skip a volume 0.6 deep, and the last one ends at z -2.9, inside it.
        grandpa->GetTransform().SetPosition(Vec3(0, 0, 3 - 6.0f * static_cast<float>(i) / 60));
        world.Tick(Dt);
    }
    // Guards against a pass by absence: at -2.5 his 0.3 radius already reaches -2.8, beyond the
    // front of the volume.
    EXPECT_LT(grandpa->GetTransform().Position().z, -2.5f);
    EXPECT_EQ(Plays("Snap"), 0);
    EXPECT_FALSE(jaws->GetBool("Trap"));
    EXPECT_FALSE(health->Dead());
}

// ------------------------------------------------------------------ a dropped trap's lifetime

TEST_F(WeaponsFixture, ADroppedTrapGoesAfterWholeSecondsDrawnFromTheSeed) {
    const Template trap = Template::Load("EnemyTrap");
    ASSERT_TRUE(trap);
    for (std::uint64_t seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE(seed);
        Random::InitState(seed);
        // Draws the number the trap is going to draw. The seed is then set again, so nothing else
        // may use Random between that and the trap's own draw.
        const int expected = Random::Range(20, 300);
        Random::InitState(seed);
        GameObject* laid = world.Instantiate(trap, Vec3(0, 0, -5), Quat(1, 0, 0, 0));
        // The Ref turns false once the object is destroyed, so it can still be asked at the end,
        // when `laid` must no longer be followed.
        Ref<GameObject> held = laid;
        world.Tick(Dt);
        ASSERT_EQ(laid->GetComponent<DestroyTrap>()->Seconds(), expected);
        // Stops half a second short of the end, and the next run goes half a second past it.
        // Quarter-second steps keep a 299 s life to about 1200 frames instead of 18000.
        testing_support::RunFor(world, expected - 0.5, 0.25f);
        EXPECT_TRUE(held);
        testing_support::RunFor(world, 1.0, 0.25f);
        EXPECT_FALSE(held);
    }
}

TEST_F(WeaponsFixture, TrapLifetimesCoverTwentyToTwoHundredNinetyNineSeconds) {
    const Template trap = Template::Load("EnemyTrap");
    // A fixed seed gives the same 2000 draws on every run, so whether both ends of the range turn
    // up is not left to luck.
    Random::InitState(5);
    // Both start outside the range, so the first draw replaces them.
    int shortest = 1000, longest = 0;
    for (int i = 0; i < 2000; ++i) {
        GameObject* laid = world.Instantiate(trap, Vec3(0, -50, 0), Quat(1, 0, 0, 0));
        world.Tick(Dt);
        const int s = laid->GetComponent<DestroyTrap>()->Seconds();
        shortest = std::min(shortest, s);
        longest = std::max(longest, s);
        // Destroyed each time round so that the traps do not pile up in the world.
        world.Destroy(laid);
    }
    EXPECT_EQ(shortest, 20);
    EXPECT_EQ(longest, 299);
}

}  // namespace
