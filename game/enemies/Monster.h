#pragma once
// The cellar creature: it idles, walks to the stone ("STONE") when that is near, turns and
// runs at the player ("PLAYER") who steps into its trigger volume, stops once it reaches
// him, staggers under a stick's blow ("Stick") and lies dead for a minute before it stands
// up again. It talks to no other component.
//
// Animator flags: "isIdle", "isRunning", "isDie", "AgainStand", "HitBody".
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Reflect.h"

#include <vector>

class Monster : public engine::Component {
public:
    static constexpr float kLieDeadSeconds = 60.0f;
    static constexpr float kReachedPlayer = 1.0f;  // metres across the floor

    engine::Ref<engine::GameObject> ThisObject;  // the body that is turned round
    bool SightThePlayer = false;                 // it has noticed the player
    float MonsterDistance = 20;                  // metres, >= 0: the close chase's and the stone's range
    float MonDistance = 0;                       // the close chase's range in force this frame
    bool MonsterMove = true;                     // alive; false lays it down dead
    bool collidercheck = true;                   // both colliders enabled
    static inline int StoneAnimationCheck = 0;   // 1 once a monster has touched the stone
    static inline int DistanceCheck = 0;         // while 1, the close chase's range is 0
    engine::Ref<engine::SphereCollider> spherecollider;
    engine::Ref<engine::CapsuleCollider> capsulecollider;
    std::vector<engine::ClipRef> audioclip;      // clip 0: the blow

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnDisable() override { reviving_ = false; }  // its revival ended with it

    // The end of the hit animation: it turns back round.
    void SightFunctionActive();
    void PlaySound(int index);

    int Stopped() const { return StopCheck; }

    static void Reflect(engine::TypeBuilder<Monster>& t);

private:
    void Dead();
    void Chase(float distance, float flat);
    void Stone();
    void TurnRound();
    void Set(const char* flag, bool on);
    engine::Routine DistanceCheckActive();

    engine::Ref<engine::GameObject> PlayerTarget;
    engine::Ref<engine::GameObject> StoneTarget;
    engine::Ref<engine::NavMeshAgent> navComponent;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::AudioSource> audio_;
    bool DieTimerCheck = false;  // a revival is due to start
    bool reviving_ = false;      // a revival runs: one per death
    int StopCheck = 0;           // 1 once it has reached the player
};
