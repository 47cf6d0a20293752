/*
 * Drives a patrolling enemy: each frame `Update` runs one behaviour, with a freeze outranking a
 * chase, a chase outranking a noise and a noise outranking the patrol. Sight, bullets and noises
 * only raise flags, and the next `Update` acts on them. Pauses, freezes and trap drops are
 * coroutines that run beside `Update` and hand control back through the same flags. `Start` has to
 * come first, since it sets the speeds and gathers the way points that the patrol indexes.
 */
#include "game/enemies/EnemyScript.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "game/core/SaveData.h"
#include "game/enemies/NoiseSignal.h"
#include "game/player/PlayerHealthScript.h"

#include <glm/geometric.hpp>

using engine::Vec3;
namespace Log = engine::Log;

namespace {

constexpr float kStartStoppingDistance = 0.2f;  // metres short of a way point
constexpr float kChaseStoppingDistance = 1.3f;  // metres short of the player
// Between these two speeds she shows the walk pose but does not yet count as departed, so a slow
// start cannot set off a new pause.
constexpr float kMovingSpeed = 0.1f;            // m/s: above this she has set off
constexpr float kStandingSpeed = 0.03f;         // m/s: at or below this she stands

constexpr std::string_view kPoses[] = {"Walk", "Idle", "Attack", "Run", "StandIdle"};

}  // namespace

void EnemyScript::Start() {
    const std::string& mode = SaveData::Instance.Modes;
    if (mode == "Practice") {
        TempWalkSpeed = 0;
        TempRunSpeed = 0;
    } else if (mode == "Easy") {
        TempWalkSpeed = NormalWalk;
        TempRunSpeed = NormalRun;
    } else if (mode == "Normal" || mode == "Hard") {
        TempWalkSpeed = HardWalk;
        TempRunSpeed = HardRun;
    }
    noise::Lower();
    velocityCheck = false;

    WayPoints.clear();
    for (engine::GameObject* point : GetWorld().FindGameObjectsWithTag("WayPoint")) WayPoints.emplace_back(point);
    // A single way point leaves her nowhere else to go; none leaves her at her spawn.
    if (WayPoints.size() < 2)
        Log::Error("EnemyScript on '{}': {} object(s) tagged \"WayPoint\" in the scene, at least 2 are needed !",
                   Name(), WayPoints.size());
    if (Agent) Agent->speed = TempWalkSpeed;

    // The upper bound is exclusive, so the draw is a valid index. Without way points `SetGoal`
    // turns any index away.
    value = engine::Random::Range(0, static_cast<int>(WayPoints.size()));
    SetGoal(value);
    if (Agent) Agent->stoppingDistance = kStartStoppingDistance;
    Pose("Walk");
}

void EnemyScript::Update() {
    if (StandCheck) {
        Frozen();
    } else if (FollowPlayerCheck) {
        Chase();
    } else if (ObjectHitonGroundCheck) {
        // Zero brings her right up to the source instead of halting short of it.
        if (Agent) Agent->stoppingDistance = 0;
        ObjectHitOnGroundFunction();
    } else {
        Patrol();
    }
}

// Runs on every frozen frame, so a noise or sighting that comes during the freeze is dropped and
// does not outlast it.
void EnemyScript::Frozen() {
    noise::Lower();
    if (Agent) Agent->isStopped = true;
    FollowPlayerCheck = false;
    Pose("StandIdle");
    if (StandTimeDelayCheck) StartCoroutine(StandIdleTimeDelay());
}

void EnemyScript::Chase() {
    engine::GameObject* target = PlayerTarget.Get();
    if (!target) {  // the body is gone: nothing left to chase
        FollowPlayerCheck = false;
        return;
    }
    engine::Transform& self = GetTransform();
    const Vec3 own = self.Position();
    const Vec3 player = target->GetTransform().Position();
    // The gap runs between the middles of the two bodies: the player's position is his
    // body's middle, hers is at her feet. From her feet, a player standing still stays
    // 1.5 m or more away once she halts 1.3 m short of him, and she would never strike.
    const float gap = glm::length(player - BodyMiddle());
    if (Agent) Agent->stoppingDistance = kChaseStoppingDistance;

    if (gap < kAttackDistance) {
        // Her own height is kept in the target point, so she turns towards the player without
        // tilting.
        self.LookAt(Vec3(player.x, own.y, player.z));
        Pose("Attack");
        return;
    }
    if (Agent) Agent->SetDestination(player);
    Pose("Run");
    // Comes after the player was set as destination, so the new way point replaces him.
    if (gap > kGiveUpDistance) {
        WalkToNewWayPoint();
        FollowPlayerCheck = false;
    }
}

Vec3 EnemyScript::BodyMiddle() const {
    const float height = Agent ? Agent->height : 0.0f;
    return GetTransform().Position() + Vec3(0, height / 2, 0);
}

// Arrival and standstill both lead to a pause, but only once velocityCheck shows that she has
// moved. The pause lowers it as its first step, so the following frames hold the idle pose without
// starting another sequence.
void EnemyScript::Patrol() {
    if (WayPoints.empty() || !Agent) return;
    engine::GameObject* goal = WayPoints[static_cast<std::size_t>(value)].Get();
    if (goal && glm::distance(GetTransform().Position(), goal->GetTransform().Position()) <= Agent->stoppingDistance) {
        Pose("Idle");
        if (velocityCheck) StartCoroutine(NextPositionSetTimeDelay(kPauseAtWayPoint));
        return;
    }
    const float v = glm::length(Agent->Velocity());
    if (v <= kStandingSpeed && velocityCheck) {  // stuck, or halted short of the goal
        Pose("Idle");
        StartCoroutine(NextPositionSetTimeDelay(kPauseAtWayPoint));
    } else if (v > kStandingSpeed) {
        Pose("Walk");
    }
    if (v > kMovingSpeed) velocityCheck = true;
}

// Repeated every frame while the noise is pending, so her destination follows a source that moves.
void EnemyScript::ObjectHitOnGroundFunction() {
    ObjectHitonGroundCheck = true;
    if (Agent) Agent->speed = TempRunSpeed;
    Pose("Run");
    // A source that no longer exists lowers the flag: she walks on with her patrol.
    if (engine::GameObject* source = noise::Source(GetWorld()); source && Agent)
        Agent->SetDestination(source->GetTransform().Position());
}

// Leaves the noise flag alone: if it is up when the pause ends, the sequence stops there and she
// gets no new way point.
void EnemyScript::ResetPatrollingFunction() {
    Pose("Idle");
    StartCoroutine(NextPositionSetTimeDelay(kPauseAfterNoise));
}

void EnemyScript::PlayerHealthReduceWhenHagwenAttackFunction() {
    if (auto* health = GetWorld().FindObjectOfType<PlayerHealthScript>()) health->EnemyAttackHealthDecrease();
}

// With StandTimeDelayCheck down, `Frozen` starts no timer. Unlike a bullet's freeze, this one does
// not end by itself, unless a timer was already running.
void EnemyScript::EnemyMvementStopWhenAttackFunction() {
    StandTimeDelayCheck = false;
    if (Agent) Agent->isStopped = true;
    StandCheck = true;
}

// Another hit during a timed freeze does not lengthen it, because the running timer keeps
// StandTimeDelayCheck down.
void EnemyScript::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag("Bullet")) {
        StandCheck = true;
        if (Agent) Agent->isStopped = true;
    }
}

// Raises one flag and lowers the rest, so a new pose has to be listed in kPoses or it would never
// be set.
void EnemyScript::Pose(std::string_view pose) {
    engine::Animator* animator = anim.Get();
    if (!animator) return;
    for (std::string_view flag : kPoses) animator->SetBool(flag, flag == pose);
}

// A bad index or a destroyed way point changes nothing: the agent keeps its former destination.
void EnemyScript::SetGoal(int index) {
    if (index < 0 || index >= static_cast<int>(WayPoints.size()) || !Agent) return;
    if (engine::GameObject* point = WayPoints[static_cast<std::size_t>(index)].Get())
        Agent->SetDestination(point->GetTransform().Position());
}

void EnemyScript::DrawNewGoal() {
    previousValue = value;
    // Any way point but the one just left, each as likely; with one way point it is that one.
    const int n = static_cast<int>(WayPoints.size());
    // Draws from one value fewer and steps over the old one. With 4 points and previousValue 1 the
    // draw gives 0, 1 or 2, which become 0, 2 or 3.
    if (n >= 2) {
        value = engine::Random::Range(0, n - 1);
        if (value >= previousValue) ++value;
    }
    SetGoal(value);
}

void EnemyScript::WalkToNewWayPoint() {
    DrawNewGoal();
    Pose("Walk");
    // Takes back the run speed that a noise may have set.
    if (Agent) Agent->speed = TempWalkSpeed;
}

engine::Routine EnemyScript::NextPositionSetTimeDelay(float delay) {
    velocityCheck = false;  // one pause, one sequence
    co_await engine::WaitForSeconds(delay);
    // A noise raised during the pause wins: a way point drawn now would replace its source as the
    // destination. No trap is laid either.
    if (ObjectHitonGroundCheck) co_return;
    WalkToNewWayPoint();
    // She is under way during this wait, so the trap lands where she has got to by then.
    co_await engine::WaitForSeconds(kTrapAfterDeparture);
    Log::Info("dropped trap object{}", ObjectHitonGroundCheck ? "True" : "False");
    LayTrap();
}

void EnemyScript::LayTrap() {
    // Counts every tagged object in the world, whoever laid it, so several enemies share one
    // limit.
    if (static_cast<int>(GetWorld().FindGameObjectsWithTag("TrapHurt").size()) >= kMostTraps) return;
    if (!TrapObject) return;  // a scene without traps
    engine::Transform& self = GetTransform();
    GetWorld().Instantiate(TrapObject, self.Position(), self.Rotation());
}

engine::Routine EnemyScript::StandIdleTimeDelay() {
    StandTimeDelayCheck = false;  // one freeze, one sequence
    co_await engine::WaitForSeconds(kFreezeSeconds);
    // Nothing suspends from here to the end, so `Update` sees the release as one change. Raising
    // StandTimeDelayCheck again arms the timer for the next freeze.
    StandCheck = false;
    if (Agent) Agent->isStopped = false;
    DrawNewGoal();
    Log::Info("Value: {}", value);
    Pose("Walk");
    if (Agent) Agent->speed = TempWalkSpeed;
    StandTimeDelayCheck = true;
}

void EnemyScript::Reflect(engine::TypeBuilder<EnemyScript>& t) {
    t.Field("TrapObject", &EnemyScript::TrapObject)
        .Field("PlayerTarget", &EnemyScript::PlayerTarget)
        .Field("anim", &EnemyScript::anim)
        .Field("Agent", &EnemyScript::Agent)
        .Field("WayPoints", &EnemyScript::WayPoints)
        .Field("velocityCheck", &EnemyScript::velocityCheck)
        .Field("FollowPlayerCheck", &EnemyScript::FollowPlayerCheck)
        .Field("NormalWalk", &EnemyScript::NormalWalk)
        .Field("NormalRun", &EnemyScript::NormalRun)
        .Field("HardWalk", &EnemyScript::HardWalk)
        .Field("HardRun", &EnemyScript::HardRun)
        .Field("previousValue", &EnemyScript::previousValue)
        .Field("StandCheck", &EnemyScript::StandCheck)
        .Field("StandTimeDelayCheck", &EnemyScript::StandTimeDelayCheck);
    // Callers reach operations by these strings, so a renamed method must keep its string or the
    // callers must change too.
    t.Operation("ObjectHitOnGroundFunction", &EnemyScript::ObjectHitOnGroundFunction)
        .Operation("ResetPatrollingFunction", &EnemyScript::ResetPatrollingFunction)
        .Operation("PlayerHealthReduceWhenHagwenAttackFunction", &EnemyScript::PlayerHealthReduceWhenHagwenAttackFunction)
        .Operation("EnemyMvementStopWhenAttackFunction", &EnemyScript::EnemyMvementStopWhenAttackFunction);
    t.Finds(engine::Lookup::Tag("WayPoint", engine::Lookup::Expect::AtLeastOne));
}
