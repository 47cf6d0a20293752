/*
 * Drives a creature through idling, walking to a stone, chasing the player, lying dead and
 * standing up again. Trigger contacts only set flags; Update reads them each frame and runs one of
 * Dead, Chase or Stone. A death spans several calls: a stick contact clears MonsterMove, Dead then
 * requests a revival through DieTimerCheck, and a later Update starts the coroutine that restores
 * MonsterMove after the wait. DistanceCheck and StoneAnimationCheck are static, so all monsters
 * share them.
 */
#include "game/enemies/Monster.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshPath.h"
#include "engine/platform/Log.h"

#include <glm/geometric.hpp>

using engine::Vec3;

void Monster::Start() {
    StopCheck = 0;
    PlayerTarget = GetWorld().FindWithTag("PLAYER");
    StoneTarget = GetWorld().FindWithTag("STONE");
    if (!PlayerTarget || !StoneTarget)
        engine::Log::Error("Monster on '{}' needs one object tagged \"PLAYER\" and one tagged \"STONE\" !", Name());
    navComponent = GetGameObject().GetComponent<engine::NavMeshAgent>();
    anim = GetGameObject().GetComponent<engine::Animator>();
    audio_ = GetGameObject().GetComponent<engine::AudioSource>();
    MonDistance = MonsterDistance;
}

void Monster::Update() {
    // The colliders follow collidercheck from here, so a change made in a trigger or the coroutine
    // takes effect at the next Update.
    if (auto* c = spherecollider.Get()) c->SetEnabled(collidercheck);
    if (auto* c = capsulecollider.Get()) c->SetEnabled(collidercheck);
    // This has to stay above the MonsterMove return: Dead raises the flag, and nothing below that
    // return runs while the body lies dead.
    if (DieTimerCheck) StartCoroutine(DistanceCheckActive());
    if (!MonsterMove) {
        Dead();
        return;
    }
    engine::GameObject* player = PlayerTarget.Get();
    if (!player) return;  // reported at start
    const Vec3 own = GetTransform().Position();
    Vec3 flat = player->GetTransform().Position() - own;
    const float distance = glm::length(flat);
    flat.y = 0;
    // A range of 0 can never exceed the distance, so Chase then takes its path-checking branch at
    // any distance.
    MonDistance = DistanceCheck == 1 ? 0 : MonsterDistance;

    // StopCheck goes back to 0 only in Start, so after reaching the player once the creature goes
    // on to Stone even with SightThePlayer set.
    if (SightThePlayer && StopCheck == 0) {
        Chase(distance, glm::length(flat));
        return;
    }
    Stone();
}

// Runs every frame while MonsterMove is false, so a player noticed in the meantime is forgotten
// again.
void Monster::Dead() {
    Set("isDie", true);
    Set("isRunning", false);
    Set("isIdle", false);
    SightThePlayer = false;
    // A body lying dead does not walk on to its last goal.
    if (auto* agent = navComponent.Get()) agent->isStopped = true;
    // Without the reviving_ test, the repeated calls during the wait would keep requesting further
    // revivals.
    if (!reviving_) DieTimerCheck = true;
}

// `distance` includes height and picks the branch; `flat` ignores it and decides arrival. A player
// 0.6 m away across the floor and 1.5 m higher is about 1.6 m off, yet counts as reached because
// 0.6 is not above kReachedPlayer.
void Monster::Chase(float distance, float flat) {
    engine::NavMeshAgent* agent = navComponent.Get();
    // Update has already returned if the player is gone, so the reference is valid here.
    const Vec3 target = PlayerTarget->GetTransform().Position();
    if (distance < MonDistance) {
        Set("isIdle", false);
        if (flat > kReachedPlayer) {
            if (agent) agent->SetDestination(target);
            Set("isRunning", true);
        } else {
            StopCheck = 1;
            Set("isIdle", true);
        }
        return;
    }
    engine::NavMeshPath path;
    // Beyond the close range the chase goes on only if a path can be calculated and the agent
    // accepts the goal; otherwise sight is dropped until the player enters the trigger again.
    if (agent && agent->CalculatePath(target, path) && agent->SetDestination(target)) {
        Set("isIdle", false);
        Set("isRunning", true);
    } else {
        Set("isRunning", false);
        Set("isIdle", true);
        SightThePlayer = false;
    }
}

// Measures against MonsterDistance rather than MonDistance, so DistanceCheck does not affect the
// walk to the stone.
void Monster::Stone() {
    engine::GameObject* stone = StoneTarget.Get();
    if (stone && glm::distance(GetTransform().Position(), stone->GetTransform().Position()) < MonsterDistance) {
        if (auto* agent = navComponent.Get()) agent->SetDestination(stone->GetTransform().Position());
        // Once any monster has touched the stone, all of them show the idle pose within its range
        // instead of running.
        Set("isIdle", StoneAnimationCheck == 1);
        Set("isRunning", StoneAnimationCheck != 1);
        return;
    }
    Set("isIdle", true);
    Set("isRunning", false);
    // This idle branch is where the flags left by a death and revival, AgainStand and isDie, are
    // cleared.
    Set("AgainStand", false);
    Set("isDie", false);
}

void Monster::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag("Stick")) {
        // Clip 0 is the blow; with an empty audioclip list the call does nothing.
        PlaySound(0);
        Set("HitBody", true);
        Set("isIdle", false);
        // The blow fells it: it lies dead until it stands up a minute later, and its
        // colliders are off meanwhile, so the stick and the player pass over the body.
        MonsterMove = false;
        collidercheck = false;
    }
    if (other.CompareTag("STONE")) {
        StoneAnimationCheck = 1;
        Set("isIdle", true);
        Set("isRunning", false);
    }
    if (other.CompareTag("PLAYER")) {
        TurnRound();
        SightThePlayer = true;
    }
}

void Monster::SightFunctionActive() {
    Set("HitBody", false);
    TurnRound();
}

void Monster::PlaySound(int index) {
    engine::AudioSource* source = audio_.Get();
    // The sign is tested before the cast to an unsigned index, where a negative number would
    // become a huge one.
    if (!source || index < 0 || index >= static_cast<int>(audioclip.size())) return;
    source->clip = audioclip[static_cast<std::size_t>(index)];
    source->Play();
}

void Monster::TurnRound() {
    // Half a turn about the body's own vertical axis, so two calls cancel out.
    if (engine::GameObject* body = ThisObject.Get()) body->GetTransform().Rotate(Vec3(0, 180, 0), engine::Space::Self);
}

void Monster::Set(const char* flag, bool on) {
    if (engine::Animator* animator = anim.Get()) animator->SetBool(flag, on);
}

engine::Routine Monster::DistanceCheckActive() {
    // Both flags change before the wait, so the Updates during it neither start a second revival
    // nor request one.
    DieTimerCheck = false;
    reviving_ = true;
    co_await engine::WaitForSeconds(kLieDeadSeconds);
    Set("AgainStand", true);
    MonsterMove = true;
    DistanceCheck = 0;
    collidercheck = true;
    reviving_ = false;
    // Undoes the stop that Dead set; without it the agent would stay halted after standing up.
    if (auto* agent = navComponent.Get()) agent->isStopped = false;
}

void Monster::Reflect(engine::TypeBuilder<Monster>& t) {
    t.Field("ThisObject", &Monster::ThisObject)
        .Field("SightThePlayer", &Monster::SightThePlayer)
        .Field("MonsterDistance", &Monster::MonsterDistance)
        .Field("MonDistance", &Monster::MonDistance)
        .Field("MonsterMove", &Monster::MonsterMove)
        .Field("collidercheck", &Monster::collidercheck)
        .Field("spherecollider", &Monster::spherecollider)
        .Field("capsulecollider", &Monster::capsulecollider)
        .Field("audioclip", &Monster::audioclip);
    t.Operation("SightFunctionActive", &Monster::SightFunctionActive).Operation("PlaySound", &Monster::PlaySound);
    // One "PLAYER" on each selectable character; the one playing is active.
    t.Finds(engine::Lookup::Tag("PLAYER", engine::Lookup::Expect::AtLeastOne)).Finds(engine::Lookup::Tag("STONE"));
}
