// The cellar creature on a long floor: idle while the stone is far, off to the stone when
// it is near, turned and running at the player who steps into its volume, stopped once it
// reaches him and never again, the sighting dropped when no path leads to him, and the
// stick's blow that lays it dead for a minute.
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Log.h"
#include "game/GameTypes.h"
#include "game/enemies/Monster.h"
#include "support/TempDir.h"
#include "support/WorldSteps.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::Named;

namespace {

constexpr float kStep = 1.0f / 60.0f;

float Flat(const Vec3& a, const Vec3& b) { return glm::distance(Vec3(a.x, 0, a.z), Vec3(b.x, 0, b.z)); }

class MonsterTest : public testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        game::RegisterGameTypes();
        AudioClips::SetRoot(testing_support::Fixture("assets"));
        Monster::StoneAnimationCheck = 0;
        Monster::DistanceCheck = 0;
        Load();
    }
    // A fresh cellar, after its first frame.
    void Load() {
        world = std::make_unique<World>();
        world->AddSystem(std::make_unique<NavigationSystem>(*world));
        ASSERT_TRUE(world->LoadSceneNow(testing_support::Fixture("scenes/MonsterCellar.json")));
        monster = world->FindObjectOfType<Monster>();
        ASSERT_NE(monster, nullptr);
        agent = monster->GetGameObject().GetComponent<NavMeshAgent>();
        anim = monster->GetGameObject().GetComponent<Animator>();
        player = Named(*world, "PlayerBody");
        stone = Named(*world, "Stone");
        Frame();
    }
    void TearDown() override {
        Monster::StoneAnimationCheck = 0;
        Monster::DistanceCheck = 0;
        AudioClips::SetRoot("");
        Log::SetConsole(true);
    }

    void Frame() { world->Tick(kStep); }
    void Run(double seconds) { testing_support::RunFor(*world, seconds, kStep); }
    template <class F>
    bool RunUntil(double limit, F done) {
        for (int i = 0, n = static_cast<int>(limit / kStep); i < n; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // Something with this object's collider steps into the creature's volume.
    void Enters(GameObject* o) { monster->OnTriggerEnter(*o->GetComponent<Collider>()); }
    Vec3 At() const { return monster->GetTransform().Position(); }
    bool Is(const char* flag) const { return anim->GetBool(flag); }

    std::unique_ptr<World> world;
    Monster* monster = nullptr;
    NavMeshAgent* agent = nullptr;
    Animator* anim = nullptr;
    GameObject* player = nullptr;
    GameObject* stone = nullptr;
};

TEST_F(MonsterTest, ItIdlesGoesToANearStoneTurnsRunsAtThePlayerAndStopsAtHimForGood) {
    // The stone 25 m away, beyond its 20 m: it idles.
    Run(0.5);
    EXPECT_TRUE(Is("isIdle"));
    EXPECT_FALSE(Is("isRunning"));
    EXPECT_LT(Flat(At(), Vec3(0)), 0.01f);

    // Within range: off to the stone, running; touching it only changes the look.
    stone->GetTransform().SetPosition(Vec3(6, 0, 0));
    Frame();
    EXPECT_LT(Flat(agent->Destination(), stone->GetTransform().Position()), 0.05f);
    EXPECT_TRUE(Is("isRunning"));
    Run(1);
    Enters(stone);
    Frame();
    EXPECT_EQ(Monster::StoneAnimationCheck, 1);
    EXPECT_TRUE(Is("isIdle"));
    EXPECT_FALSE(Is("isRunning"));
    EXPECT_LT(Flat(agent->Destination(), stone->GetTransform().Position()), 0.05f);

    // The player steps in: it turns round and runs at him until less than 1 m lies between.
    const Vec3 facing = monster->GetTransform().Forward();
    Enters(player);
    EXPECT_NEAR(glm::dot(monster->GetTransform().Forward(), facing), -1, 1e-4f);
    EXPECT_TRUE(monster->SightThePlayer);
    Frame();
    EXPECT_TRUE(Is("isRunning"));
    EXPECT_FALSE(Is("isIdle"));
    EXPECT_LT(Flat(agent->Destination(), player->GetTransform().Position()), 0.05f);
    ASSERT_TRUE(RunUntil(10, [&] { return monster->Stopped() == 1; }));
    EXPECT_LE(Flat(At(), player->GetTransform().Position()), 1.0f);
    EXPECT_TRUE(Is("isIdle"));

    // He walks off; it keeps to the stone's rules and never chases him again.
    player->GetTransform().SetPosition(Vec3(-12, 0, 3));
    Enters(player);
    Run(1);
    EXPECT_LT(Flat(agent->Destination(), stone->GetTransform().Position()), 0.05f);
    EXPECT_EQ(monster->Stopped(), 1);
}

TEST_F(MonsterTest, ThePlayerEnteringTwiceTurnsItRoundTwice) {
    const Vec3 facing = monster->GetTransform().Forward();
    for (const float expected : {-1.0f, 1.0f}) {
        Enters(player);
        EXPECT_NEAR(glm::dot(monster->GetTransform().Forward(), facing), expected, 1e-4f);
    }
}

TEST_F(MonsterTest, OnlyWithinItsCloseRangeDoesItStopAtThePlayer) {
    struct Case {
        int distanceCheck;
        bool stops;
    };
    // DistanceCheck 1 makes the close range 0: the chase goes on along the path, never stopping.
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.distanceCheck);
        Load();
        Monster::DistanceCheck = c.distanceCheck;
        Enters(player);
        Run(6);
        EXPECT_EQ(monster->Stopped() == 1, c.stops);
        EXPECT_LT(Flat(At(), player->GetTransform().Position()), 1.5f);
        EXPECT_EQ(Is("isRunning"), !c.stops);
    }
}

TEST_F(MonsterTest, WithoutAPathToThePlayerTheSightingIsDropped) {
    player->GetTransform().SetPosition(Vec3(0, 3, -12));  // on top of the ledge
    monster->MonsterDistance = 5;                         // he is out of the close range
    Enters(player);
    Frame();
    EXPECT_FALSE(monster->SightThePlayer);
    EXPECT_TRUE(Is("isIdle"));
    EXPECT_FALSE(Is("isRunning"));
}

TEST_F(MonsterTest, TheStickFellsItForAMinuteAndItStandsUpAgain) {
    auto* voice = monster->GetGameObject().GetComponent<AudioSource>();
    GameObject* stick = Named(*world, "Stick");
    Enters(stick);
    EXPECT_TRUE(Is("HitBody"));
    EXPECT_FALSE(Is("isIdle"));
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_EQ(voice->clip, monster->audioclip[0]);
    Frame();
    EXPECT_TRUE(Is("isDie"));
    EXPECT_FALSE(Is("isRunning"));
    EXPECT_TRUE(agent->isStopped);
    EXPECT_FALSE(monster->spherecollider->Enabled());
    EXPECT_FALSE(monster->capsulecollider->Enabled());

    // The end of the hit animation turns it back round.
    const Vec3 facing = monster->GetTransform().Forward();
    EXPECT_TRUE(monster->Type()->Call(*monster, "SightFunctionActive"));
    EXPECT_FALSE(Is("HitBody"));
    EXPECT_NEAR(glm::dot(monster->GetTransform().Forward(), facing), -1, 1e-4f);

    Run(59.8);
    EXPECT_FALSE(monster->MonsterMove);
    ASSERT_TRUE(RunUntil(0.3, [&] { return monster->MonsterMove; }));
    EXPECT_TRUE(Is("AgainStand"));
    Frame();
    EXPECT_TRUE(monster->spherecollider->Enabled());
    EXPECT_TRUE(monster->capsulecollider->Enabled());
    EXPECT_FALSE(agent->isStopped);

    // Felled again ten seconds later, it lies the whole minute again.
    Run(10);
    Enters(stick);
    Run(59.8);
    EXPECT_FALSE(monster->MonsterMove);
    Run(0.3);
    EXPECT_TRUE(monster->MonsterMove);
}

TEST_F(MonsterTest, PlayingDeadFromTheSceneLiesAMinuteToo) {
    monster->MonsterMove = false;
    Run(30);
    EXPECT_TRUE(Is("isDie"));
    EXPECT_FALSE(monster->SightThePlayer);
    Run(30.1);
    EXPECT_TRUE(monster->MonsterMove);
    EXPECT_EQ(Monster::DistanceCheck, 0);
}

}  // namespace
