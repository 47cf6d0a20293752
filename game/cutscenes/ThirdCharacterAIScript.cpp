/*
 * Walks the character through the third shot in two legs, with targetIndexValue naming the current
 * goal. "WayPoint2" halts the walk pose and opens the door after a delay; NextPathSetFunction
 * starts the second leg; "WayPoint3" shuts the door, silences the shot and starts the timed change
 * to gameplay. The save record is reloaded at the start because the last step writes it back.
 */
#include "game/cutscenes/ThirdCharacterAIScript.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/cutscenes/CutsceneSupport.h"

using cutscenes::SetBool;

namespace {
constexpr int kGamePlayBuildIndex = 2;
}

void ThirdCharacterAIScript::Start() {
    cutscenes::ReloadSaveRecord();
    Agent = GetComponent<engine::NavMeshAgent>();
    if (const auto* target = CurrentTarget()) cutscenes::WalkTo(Agent, *target);
}

void ThirdCharacterAIScript::Update() {
    // Sends the current goal again each frame, so a moved target or a changed index takes effect
    // without another call.
    if (const auto* target = CurrentTarget()) cutscenes::WalkTo(Agent, *target);
}

const engine::Ref<engine::GameObject>* ThirdCharacterAIScript::CurrentTarget() const {
    // The index may come from a scene written by a running game; one outside the list
    // leaves him where he is rather than reading past it.
    if (targetIndexValue < 0 || targetIndexValue >= static_cast<int>(Target.size())) return nullptr;
    // Points into the Target vector, so callers use it at once and do not keep it; resizing the
    // vector would leave it dangling.
    return &Target[static_cast<std::size_t>(targetIndexValue)];
}

void ThirdCharacterAIScript::OnTriggerEnter(engine::Collider& other) {
    const engine::GameObject& volume = other.GetGameObject();
    if (volume.CompareTag("WayPoint2")) {
        SetBool(anim, "Idle", true);
        SetBool(anim, "Start", false);
        StartCoroutine(DoorAnimationTimeDelay());
    }
    if (volume.CompareTag("WayPoint3")) {
        SetBool(anim, "Idle", true);
        SetBool(anim, "Start", false);
        SetBool(DoorAnim, "DoorClose", true);
        if (engine::AudioSource* source = audioSource.Get()) {
            source->Stop();
            // Stop ends the current playback; the mute keeps the source silent if something plays
            // it again.
            source->mute = true;
        }
        StartCoroutine(GoPlayModeTimeDelay());
    }
}

void ThirdCharacterAIScript::NextPathSetFunction() {
    // Index 1 needs at least two entries in Target. With fewer, CurrentTarget gives null and the
    // agent gets no new destination, though the walk pose still starts.
    targetIndexValue = 1;
    if (const auto* target = CurrentTarget()) cutscenes::WalkTo(Agent, *target);
    SetBool(anim, "Idle", false);
    SetBool(anim, "Start", true);
}

engine::Routine ThirdCharacterAIScript::DoorAnimationTimeDelay() {
    co_await engine::WaitForSeconds(1.0f);
    SetBool(DoorAnim, "DoorOpen", true);
}

engine::Routine ThirdCharacterAIScript::GoPlayModeTimeDelay() {
    // Stored before the waits, so the run counts as begun even if the game is closed during the
    // fade.
    SaveData::Instance.ModeSelected = false;  // the run has begun
    SaveLoad::SaveProgress();
    // The fade appears 4 s after he enters the volume and the scene loads 2 s later, 6 s in all.
    co_await engine::WaitForSeconds(4.0f);
    cutscenes::SetActive(EndSceneFade, true);
    co_await engine::WaitForSeconds(2.0f);
    GetWorld().LoadScene(kGamePlayBuildIndex);
}

void ThirdCharacterAIScript::Reflect(engine::TypeBuilder<ThirdCharacterAIScript>& t) {
    t.Field("Target", &ThirdCharacterAIScript::Target)
        .Field("anim", &ThirdCharacterAIScript::anim)
        .Field("DoorAnim", &ThirdCharacterAIScript::DoorAnim)
        .Field("audioSource", &ThirdCharacterAIScript::audioSource)
        .Field("EndSceneFade", &ThirdCharacterAIScript::EndSceneFade)
        .Field("targetIndexValue", &ThirdCharacterAIScript::targetIndexValue);
    t.Operation("NextPathSetFunction", &ThirdCharacterAIScript::NextPathSetFunction);
}
