#pragma once
// The patrolling enemy's controller (Hagwen, GrandPa). Each frame one branch runs, tested in
// this order: frozen, chasing, investigating a noise, patrolling between the "WayPoint"
// markers. The field of view raises the chase; a bullet, the attack animation's stop call
// and the player's death in a "Die" volume freeze her.
//
// The noise flag is one value for the whole process: every enemy of every scene reads the
// same flag, and it outlives scene loads until an enemy starts in the next gameplay scene
// and clears it.
//
// The animator is driven by five flags set together, one of them true (a pose): "Walk",
// "Idle", "Attack", "Run", "StandIdle".
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Template.h"

#include <string_view>
#include <vector>

class EnemyScript : public engine::Component {
public:
    static constexpr float kAttackDistance = 1.5f;   // metres; closer than this she strikes
    static constexpr float kGiveUpDistance = 10.0f;  // metres; further than this she gives up
    static constexpr float kPauseAtWayPoint = 5.0f;  // seconds standing at a reached way point
    static constexpr float kPauseAfterNoise = 7.0f;  // seconds standing at a reached noise
    static constexpr float kTrapAfterDeparture = 3.0f;  // seconds after leaving a pause
    static constexpr int kMostTraps = 6;             // traps ("TrapHurt") that may lie at once
    static constexpr float kFreezeSeconds = 30.0f;   // a bullet's freeze

    engine::Template TrapObject;                    // laid behind her on her patrol ("TrapHurt")
    engine::Ref<engine::GameObject> PlayerTarget;   // the body she chases
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::NavMeshAgent> Agent;
    std::vector<engine::Ref<engine::GameObject>> WayPoints;  // every "WayPoint", filled at start
    bool velocityCheck = false;      // she has moved faster than 0.1 m/s since the pause began
    bool FollowPlayerCheck = false;  // chasing the player (raised by the field of view)
    // A noise is pending; its source is PlayerHealthScript::TempGameObject.
    static inline bool ObjectHitonGroundCheck = false;
    float NormalWalk = 0, NormalRun = 0;  // m/s, >= 0: speeds in "Easy"
    float HardWalk = 0, HardRun = 0;      // m/s, >= 0: speeds in "Normal" and "Hard"
    int previousValue = 0;                // index of the way point left last
    bool StandCheck = false;              // she stands frozen
    bool StandTimeDelayCheck = true;      // a freeze may end by itself after 30 s

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    // Runs to the pending noise's source at run speed.
    void ObjectHitOnGroundFunction();
    // A noisy object was reached: stand, then walk on 7 s later.
    void ResetPatrollingFunction();
    // The attack animation's blow: the player is caught.
    void PlayerHealthReduceWhenHagwenAttackFunction();
    // The attack animation's end: she stands frozen for good.
    void EnemyMvementStopWhenAttackFunction();

    int CurrentWayPoint() const { return value; }
    float WalkSpeed() const { return TempWalkSpeed; }
    float RunSpeed() const { return TempRunSpeed; }

    static void Reflect(engine::TypeBuilder<EnemyScript>& t);

private:
    void Frozen();
    void Chase();
    void Patrol();
    // Half her agent's height above her feet.
    engine::Vec3 BodyMiddle() const;
    // Sets the five animator flags: `pose` true, the others false.
    void Pose(std::string_view pose);
    // Walks to a way point other than the current goal, at walk speed.
    void WalkToNewWayPoint();
    void SetGoal(int index);
    // previousValue := value, then a way point other than it becomes the goal.
    void DrawNewGoal();
    engine::Routine NextPositionSetTimeDelay(float delay);
    engine::Routine StandIdleTimeDelay();
    void LayTrap();

    int value = 0;  // index into WayPoints of the current goal
    float TempWalkSpeed = 0, TempRunSpeed = 0;
};
