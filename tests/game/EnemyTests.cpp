// The patrolling enemy in a small room split by a wall with a doorway: the order of her
// frame's tests, the speeds of each mode, the attack and give-up distances, the pause, the
// traps, the noise, the freeze and its release, two enemies on one noise, and her sight
// through the doorway but not through the wall or a closed door.
#include "engine/anim/Animator.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Template.h"
#include "game/GameTypes.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/enemies/EnemyScript.h"
#include "game/enemies/FieldOfView.h"
#include "game/enemies/NoiseSignal.h"
#include "game/player/PlayerHealthScript.h"
#include "support/TempDir.h"
#include "support/WorldSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace engine;
using testing_support::Named;

namespace {

constexpr float kStep = 1.0f / 60.0f;

// The one pose flag that is set, "" for none, "several" when more than one is.
std::string PoseOf(const Animator& a) {
    std::string pose;
    for (const char* flag : {"Walk", "Idle", "Attack", "Run", "StandIdle"}) {
        if (!a.GetBool(flag)) continue;
        if (!pose.empty()) return "several";
        pose = flag;
    }
    return pose;
}

float Flat(const Vec3& a, const Vec3& b) { return glm::distance(Vec3(a.x, 0, a.z), Vec3(b.x, 0, b.z)); }

class EnemyTest : public testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        game::RegisterGameTypes();
        Layers::LoadNames(testing_support::ShippedAssets() + "/settings/layers.json");
        Assets::SetRoot(testing_support::Fixture("assets"));
        Application::SetPersistentDataPath(dir.Path());
        Template::ClearCache();
        Random::InitState(12);
        noise::Lower();
    }
    void TearDown() override {
        noise::Lower();
        SaveData::Instance = SaveData();
        Assets::SetRoot(testing_support::ShippedAssets());
        Template::ClearCache();
        Log::SetConsole(true);
    }

    // Loads the room in a mode and runs the first frame (the start-up).
    void Load(const std::string& mode) {
        SaveData::Instance = SaveData();
        SaveData::Instance.Modes = mode;
        SaveLoad::SaveProgress();  // the player's health reloads the record as it starts
        noise::Lower();
        world = std::make_unique<World>();  // a fresh room each time
        world->AddSystem(std::make_unique<NavigationSystem>(*world));
        ASSERT_TRUE(world->LoadSceneNow(testing_support::Fixture("scenes/EnemyRoom.json")));
        enemy = world->FindObjectOfType<EnemyScript>();
        ASSERT_NE(enemy, nullptr);
        agent = enemy->Agent.Get();
        animator = enemy->anim.Get();
        eye = world->FindObjectOfType<FieldOfView>();
        player = Named(*world, "Player");
        ASSERT_TRUE(agent && animator && eye && player);
        Frame();
    }
    void Frame() { world->Tick(kStep); }
    void Run(double seconds) { testing_support::RunFor(*world, seconds, kStep); }
    // Runs until `done` holds or `limit` seconds have passed; false on the limit.
    template <class F>
    bool RunUntil(double limit, F done) {
        for (int i = 0, n = static_cast<int>(limit / kStep); i < n; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    Vec3 EnemyAt() const { return enemy->GetTransform().Position(); }
    Vec3 GoalAt() const { return enemy->WayPoints[static_cast<std::size_t>(enemy->CurrentWayPoint())]->GetTransform().Position(); }
    void PutPlayer(const Vec3& p) { player->GetTransform().SetPosition(p); }
    // A copy of the enemy's trap template lying somewhere out of the way.
    void LayTraps(int count) {
        for (int i = 0; i < count; ++i) world->Instantiate(enemy->TrapObject, Vec3(8, 0, -2 + i * 0.6f), Quat(1, 0, 0, 0));
    }
    int Traps() const { return static_cast<int>(world->FindGameObjectsWithTag("TrapHurt").size()); }

    testing_support::TempDir dir;
    std::unique_ptr<World> world;
    EnemyScript* enemy = nullptr;
    NavMeshAgent* agent = nullptr;
    Animator* animator = nullptr;
    FieldOfView* eye = nullptr;
    GameObject* player = nullptr;
};

TEST_F(EnemyTest, EachModeWalksAndRunsAtItsOwnSpeeds) {
    struct Case {
        const char* mode;
        float walk, run;
    };
    // "Normal" moves as fast as "Hard"; an unknown mode stands still.
    for (const Case& c : {Case{"Practice", 0, 0}, Case{"Easy", 1, 2}, Case{"Normal", 1.5f, 3}, Case{"Hard", 1.5f, 3},
                          Case{"Nightmare", 0, 0}}) {
        SCOPED_TRACE(c.mode);
        Load(c.mode);
        EnemyScript* e = enemy;
        EXPECT_EQ(e->WalkSpeed(), c.walk);
        EXPECT_EQ(e->RunSpeed(), c.run);
        EXPECT_EQ(e->Agent->speed, c.walk);
        EXPECT_EQ(e->Agent->stoppingDistance, 0.2f);
        EXPECT_EQ(PoseOf(*e->anim), "Walk");
    }
}

TEST_F(EnemyTest, PracticeLeavesHerStandingWithoutEverHavingMoved) {
    Load("Practice");
    const Vec3 start = EnemyAt();
    Run(5);
    EXPECT_LT(Flat(EnemyAt(), start), 0.01f);
    EXPECT_FALSE(enemy->velocityCheck);
}

TEST_F(EnemyTest, TheFrameTestsFrozenThenChasingThenNoiseThenPatrol) {
    struct Case {
        const char* name;
        bool frozen, chasing, noise;
        const char* pose;
        bool chasingAfter, noiseAfter;
    };
    const Case cases[] = {
        {"frozen beats everything and clears the chase and the noise", true, true, true, "StandIdle", false, false},
        {"chasing beats a noise, which waits", false, true, true, "Run", true, true},
        {"a noise beats the patrol", false, false, true, "Run", false, true},
        {"nothing: the patrol", false, false, false, "Walk", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load("Normal");
        EnemyScript* e = enemy;
        GameObject* plate = world->CreateObject("Plate");
        plate->GetTransform().SetPosition(Vec3(-6, 0, -2));
        Named(*world, "Player")->GetTransform().SetPosition(Vec3(-4, 0.9, 5));  // 5 m away, behind her
        Run(0.5);  // she sets off
        e->StandCheck = c.frozen;
        e->FollowPlayerCheck = c.chasing;
        if (c.noise) noise::Raise(*world, *plate);
        world->Tick(kStep);
        EXPECT_EQ(PoseOf(*e->anim), c.pose);
        EXPECT_EQ(e->FollowPlayerCheck, c.chasingAfter);
        EXPECT_EQ(noise::Pending(), c.noiseAfter);
        if (c.frozen) {
            EXPECT_TRUE(e->Agent->isStopped);
        }
        noise::Lower();
    }
}

TEST_F(EnemyTest, SheStrikesBelowOneAndAHalfMetresRunsOnAtItAndGivesUpBeyondTen) {
    struct Case {
        float gap;
        const char* pose;
        bool chasing;
    };
    for (const Case& c : {Case{1.49f, "Attack", true}, Case{1.5f, "Run", true}, Case{10.0f, "Run", true},
                          Case{10.01f, "Walk", false}}) {
        SCOPED_TRACE(c.gap);
        Load("Practice");  // she stands: the gaps stay as set
        EnemyScript* e = enemy;
        // Measured between the middles of the bodies: his position is his middle.
        const Vec3 at = e->GetTransform().Position() + Vec3(0, e->Agent->height / 2, 0);
        Named(*world, "Player")->GetTransform().SetPosition(at + Vec3(0, 0, -c.gap));
        e->FollowPlayerCheck = true;
        const int goal = e->CurrentWayPoint();
        world->Tick(kStep);
        EXPECT_EQ(PoseOf(*e->anim), c.pose);
        EXPECT_EQ(e->FollowPlayerCheck, c.chasing);
        EXPECT_EQ(e->Agent->stoppingDistance, 1.3f);
        if (!c.chasing) {  // the give-up, in the same frame: a new way point, at walk speed
            EXPECT_EQ(e->previousValue, goal);
            EXPECT_NE(e->CurrentWayPoint(), goal);
        }
        if (c.gap < 1.5f) {  // she turns to face him (he is due south of her)
            const Vec3 f = e->GetTransform().Forward();
            EXPECT_NEAR(f.z, -1, 1e-4f);
        }
    }
}

TEST_F(EnemyTest, ANoiseSendsHerRunningToItsSourceAndTheChaseGoesBackToItAfterTheGiveUp) {
    Load("Normal");
    GameObject* plate = world->CreateObject("Plate");
    plate->GetTransform().SetPosition(Vec3(-6, 0, -3));
    noise::Raise(*world, *plate);
    Frame();
    EXPECT_EQ(agent->speed, 3);
    EXPECT_EQ(agent->stoppingDistance, 0);
    EXPECT_LT(Flat(agent->Destination(), plate->GetTransform().Position()), 0.05f);

    // Seen on the way: the chase wins; given up, she goes back to the noise still pending.
    PutPlayer(EnemyAt() + Vec3(0, 0.9f, 3));
    enemy->FollowPlayerCheck = true;
    Frame();
    EXPECT_LT(Flat(agent->Destination(), player->GetTransform().Position()), 0.05f);
    PutPlayer(Vec3(9, 0.9f, -9));
    Frame();  // over 10 m: given up
    EXPECT_FALSE(enemy->FollowPlayerCheck);
    Frame();
    EXPECT_LT(Flat(agent->Destination(), plate->GetTransform().Position()), 0.05f);
    EXPECT_EQ(PoseOf(*animator), "Run");
    EXPECT_EQ(agent->speed, 3);
}

TEST_F(EnemyTest, ANoiseRaisedWhileSheIsFrozenIsForgottenAtTheNextFrame) {
    Load("Normal");
    enemy->StandCheck = true;
    Frame();
    noise::Raise(*world, *world->CreateObject("Bell"));
    Frame();
    EXPECT_FALSE(noise::Pending());
    EXPECT_EQ(PoseOf(*animator), "StandIdle");
}

TEST_F(EnemyTest, SheArrivesPausesFiveSecondsWalksToAnotherWayPointAndLaysATrapThreeSecondsLater) {
    Load("Normal");
    ASSERT_TRUE(RunUntil(30, [&] { return PoseOf(*animator) == "Idle"; }));
    EXPECT_LT(Flat(EnemyAt(), GoalAt()), 0.35f);  // stopped at (or just short of) the way point
    EXPECT_FALSE(enemy->velocityCheck);           // the pause's sequence has begun
    const int reached = enemy->CurrentWayPoint();
    Run(4.9);
    EXPECT_EQ(enemy->CurrentWayPoint(), reached);
    EXPECT_EQ(PoseOf(*animator), "Idle");
    Run(0.2);
    EXPECT_NE(enemy->CurrentWayPoint(), reached);
    EXPECT_EQ(enemy->previousValue, reached);
    EXPECT_EQ(PoseOf(*animator), "Walk");
    EXPECT_EQ(Traps(), 0);
    Run(2.8);
    EXPECT_EQ(Traps(), 0);
    LogCapture log;
    Run(0.2);
    ASSERT_EQ(Traps(), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "dropped trap objectFalse"), 1);
    EXPECT_LT(Flat(world->FindWithTag("TrapHurt")->GetTransform().Position(), EnemyAt()), 0.2f);
}

TEST_F(EnemyTest, ATrapIsLaidWhileFewerThanSixLie) {
    struct Case {
        int lying, after;
    };
    for (const Case& c : {Case{0, 1}, Case{5, 6}, Case{6, 6}}) {
        SCOPED_TRACE(c.lying);
        Load("Normal");
        LayTraps(c.lying);
        enemy->ResetPatrollingFunction();  // a pause of 7 s, then she leaves and lays one 3 s later
        Run(10.1);
        EXPECT_EQ(Traps(), c.after);
    }
}

TEST_F(EnemyTest, APauseThatEndsWhileANoiseIsPendingSetsNoGoalAndLaysNoTrap) {
    Load("Normal");
    enemy->ResetPatrollingFunction();
    const int goal = enemy->CurrentWayPoint();
    GameObject* plate = world->CreateObject("Plate");
    plate->GetTransform().SetPosition(Vec3(-6, 0, -3));
    noise::Raise(*world, *plate);
    Run(11);
    EXPECT_EQ(enemy->CurrentWayPoint(), goal);
    EXPECT_EQ(Traps(), 0);
}

TEST_F(EnemyTest, ABulletFreezesHerForThirtySecondsThenSheWalksToAnotherWayPoint) {
    Load("Normal");
    Run(1);
    GameObject* bullet = world->CreateObject("Bullet");
    bullet->SetTag("Bullet");
    auto* shot = bullet->AddComponent<SphereCollider>();
    enemy->OnTriggerEnter(*shot);
    EXPECT_TRUE(agent->isStopped);
    const int goal = enemy->CurrentWayPoint();
    Frame();
    EXPECT_EQ(PoseOf(*animator), "StandIdle");
    EXPECT_FALSE(enemy->StandTimeDelayCheck);  // one release is under way
    const Vec3 frozenAt = EnemyAt();
    Run(29.8);
    EXPECT_TRUE(enemy->StandCheck);
    EXPECT_LT(Flat(EnemyAt(), frozenAt), 0.01f);
    LogCapture log;
    Run(0.3);
    EXPECT_FALSE(enemy->StandCheck);
    EXPECT_FALSE(agent->isStopped);
    EXPECT_TRUE(enemy->StandTimeDelayCheck);
    EXPECT_EQ(enemy->previousValue, goal);
    EXPECT_NE(enemy->CurrentWayPoint(), goal);
    EXPECT_EQ(log.Count(LogLevel::Info, "Value: " + std::to_string(enemy->CurrentWayPoint())), 1);
    Run(1);
    EXPECT_EQ(PoseOf(*animator), "Walk");
    EXPECT_GT(Flat(EnemyAt(), frozenAt), 0.3f);
}

TEST_F(EnemyTest, TheAttacksStopFreezesHerForGoodAndALaterBulletChangesNothing) {
    Load("Normal");
    animator->SetBool("Attack", true);
    ASSERT_NE(enemy->Type(), nullptr);
    // The attack animation calls both hooks by name.
    EXPECT_TRUE(enemy->Type()->Call(*enemy, "PlayerHealthReduceWhenHagwenAttackFunction"));
    EXPECT_TRUE(enemy->Type()->Call(*enemy, "EnemyMvementStopWhenAttackFunction"));
    Frame();
    GameObject* bullet = world->CreateObject("Bullet");
    bullet->SetTag("Bullet");
    enemy->OnTriggerEnter(*bullet->AddComponent<SphereCollider>());
    Run(61);
    EXPECT_TRUE(enemy->StandCheck);
    EXPECT_FALSE(enemy->StandTimeDelayCheck);
    EXPECT_TRUE(agent->isStopped);
    EXPECT_EQ(PoseOf(*animator), "StandIdle");
}

TEST_F(EnemyTest, TwoEnemiesRunToTheSameNoiseAndTheFirstFoundTakesThePatrolReset) {
    Load("Normal");
    GameObject* second = world->Instantiate(enemy->GetGameObject(), Vec3(-4, 0, -6), Quat(1, 0, 0, 0));
    second->SetTag("Enemy1");
    Frame();
    auto* other = second->GetComponent<EnemyScript>();
    ASSERT_NE(other->Agent.Get(), agent);  // the copy walks on its own agent
    GameObject* plate = world->CreateObject("Plate");
    plate->GetTransform().SetPosition(Vec3(-6, 0, -3));
    noise::Raise(*world, *plate);
    Frame();
    for (EnemyScript* e : {enemy, other}) {
        EXPECT_LT(Flat(e->Agent->Destination(), plate->GetTransform().Position()), 0.05f);
        EXPECT_EQ(PoseOf(*e->anim), "Run");
    }
    // Whichever reached the plate, it lowers the flag for both and resets the first found,
    // which walks to a new way point 7 s later; the other halts at the plate and walks on
    // after its own pause.
    const int firstGoal = enemy->CurrentWayPoint();
    noise::Lower();
    world->FindObjectOfType<EnemyScript>()->ResetPatrollingFunction();
    EXPECT_EQ(PoseOf(*enemy->anim), "Idle");
    Run(7.1);
    EXPECT_EQ(enemy->previousValue, firstGoal);
    EXPECT_NE(enemy->CurrentWayPoint(), firstGoal);
    EXPECT_EQ(enemy->Agent->speed, 1.5f);
    const int otherGoal = other->CurrentWayPoint();
    ASSERT_TRUE(RunUntil(20, [&] { return other->CurrentWayPoint() != otherGoal; }));
    EXPECT_EQ(other->Agent->speed, 1.5f);
    EXPECT_FALSE(noise::Pending());
}

TEST_F(EnemyTest, TheSameSeedWalksTheSamePatrol) {
    auto walk = [&] {
        Random::InitState(5);
        Load("Normal");
        std::vector<float> trace;
        for (int i = 0; i < 80; ++i) {  // 40 s: several pauses and draws
            Run(0.5);
            const Vec3 p = EnemyAt();
            trace.insert(trace.end(), {static_cast<float>(enemy->CurrentWayPoint()), p.x, p.y, p.z});
        }
        return trace;
    };
    const std::vector<float> first = walk();
    EXPECT_EQ(walk(), first);
}

// ---- sight ----

// She stands still ("Practice") at (-4, 0, 0) looking east (+x), her eye 1.5 m up; the
// wall runs north-south at x = 0 with a doorway from z = -1 to 1.
TEST_F(EnemyTest, SheSeesThroughTheDoorwayButNotThroughTheWallOrAClosedDoor) {
    struct Case {
        const char* name;
        Vec3 player;
        bool doorClosed;
        bool seen;
    };
    const Case cases[] = {
        {"through the open doorway", {3, 0.9f, 0}, false, true},
        {"through the closed door", {3, 0.9f, 0}, true, false},
        {"behind the wall", {3, 0.9f, -4.5f}, false, false},
        {"on her side, in the cone", {-1, 0.9f, 1.5f}, false, true},
        {"beyond her radius", {9, 0.9f, 0}, false, false},
        {"behind her", {-7, 0.9f, 0}, false, false},
        {"outside the cone", {-3, 0.9f, 3}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load("Practice");
        Named(*world, "ClosedDoor")->SetActive(c.doorClosed);
        PutPlayer(c.player);
        Run(0.25);  // one look is due every 0.2 s
        EXPECT_EQ(enemy->FollowPlayerCheck, c.seen);
        EXPECT_EQ(eye->visibleTargets.size(), c.seen ? 1u : 0u);
    }
}

TEST_F(EnemyTest, SightComesWithinAFifthOfASecondAndTheChaseOutlastsIt) {
    Load("Practice");
    PutPlayer(Vec3(3, 0.9f, 0));
    Run(0.15);
    EXPECT_FALSE(enemy->FollowPlayerCheck);  // the first look comes 0.2 s after the start
    Run(0.1);
    EXPECT_TRUE(enemy->FollowPlayerCheck);
    PutPlayer(Vec3(3, 0.9f, -4.5f));  // behind the wall now, 7.8 m from her
    Run(1);
    EXPECT_TRUE(eye->visibleTargets.empty());
    EXPECT_TRUE(enemy->FollowPlayerCheck);  // only the give-up distance ends it
}

TEST_F(EnemyTest, ATargetExactlyAtHalfTheViewAngleIsNotSeen) {
    Load("Practice");
    GameObject* head = &eye->GetGameObject();
    head->GetTransform().SetRotation(Quat(1, 0, 0, 0));  // looking exactly north (+z)
    const Vec3 at = head->GetTransform().Position();
    for (const auto& [angle, seen] : {std::pair{180.0f, false}, std::pair{180.5f, true}}) {
        SCOPED_TRACE(angle);
        eye->viewAngle = angle;
        PutPlayer(at + Vec3(3, 0, 0));  // due east of the eye, level with it: 90 degrees off
        eye->FindVisibleTargets();
        EXPECT_EQ(eye->visibleTargets.size(), seen ? 1u : 0u);
    }
}

TEST_F(EnemyTest, DirFromAngleGivesTheHorizontalDirectionOfAYaw) {
    Load("Practice");
    const Vec3 global = eye->DirFromAngle(90, true);
    EXPECT_NEAR(global.x, 1, 1e-6f);
    EXPECT_NEAR(global.y, 0, 1e-6f);
    EXPECT_NEAR(global.z, 0, 1e-6f);
    const Vec3 own = eye->DirFromAngle(0, false);
    const Vec3 forward = eye->GetTransform().Forward();
    EXPECT_NEAR(own.x, forward.x, 1e-5f);
    EXPECT_NEAR(own.z, forward.z, 1e-5f);
}

}  // namespace
