#pragma once
// The opening film's third shot: he walks to the front door, waits for it to open, walks
// in, and the door shuts behind him; then the run is marked as begun and the gameplay
// scene follows the final fade.
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/Reflect.h"

#include <vector>

class ThirdCharacterAIScript : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> Target;  // 0: before the door, 1: beyond it
    engine::Ref<engine::Animator> anim;                   // "Idle", "Start"
    engine::Ref<engine::Animator> DoorAnim;               // the house door: "DoorOpen", "DoorClose"
    engine::Ref<engine::AudioSource> audioSource;         // the shot's sound, silenced at the end
    engine::Ref<engine::GameObject> EndSceneFade;         // the final fade-out

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    // Sends him on to the goal beyond the door (the director's DoorAttachFunction).
    void NextPathSetFunction();

    engine::Routine DoorAnimationTimeDelay();
    engine::Routine GoPlayModeTimeDelay();

    static void Reflect(engine::TypeBuilder<ThirdCharacterAIScript>& t);

private:
    const engine::Ref<engine::GameObject>* CurrentTarget() const;

    engine::NavMeshAgent* Agent = nullptr;
    int targetIndexValue = 0;
};
