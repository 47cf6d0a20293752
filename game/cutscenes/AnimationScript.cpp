/*
 * Moves the opening film from shot to shot by switching characters, cameras and fade panels on and
 * off. Shot 1 runs as a chain from the turn to the step back to FirstFadeEnd. After that, each
 * hook switches off what an earlier one switched on, so the fades depend on being called in
 * numeric order. The two walking characters are found by a world search when they are needed, and
 * an absent one is skipped.
 */
#include "game/cutscenes/AnimationScript.h"

#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "game/cutscenes/CharacterAIScript.h"
#include "game/cutscenes/CutsceneSupport.h"
#include "game/cutscenes/ThirdCharacterAIScript.h"

using cutscenes::SetActive;

void AnimationScript::CharacterRotateFunction() {
    // Puts the animator back into the walk for the length of the turn; BackStepAnimation clears it
    // again when the turn ends.
    if (auto* character = GetWorld().FindObjectOfType<CharacterAIScript>()) character->StartAnimationAginPlay();
    StartCoroutine(CharacterRotateTimeDelay());
    engine::Log::Info("Character Rotate Function");
}

engine::Routine AnimationScript::CharacterRotateTimeDelay() {
    for (int i = 0; i < 30; ++i) {
        // The character is looked up again at each step, so if the reference becomes empty the
        // loop still counts to 30 and the step back and fade follow as usual.
        if (engine::GameObject* character = Character.Get())
            character->GetTransform().Rotate(engine::Math::Up, 6.0f, engine::Space::Self);
        co_await engine::WaitForSeconds(0.0001f);  // at least a frame
    }
    if (auto* character = GetWorld().FindObjectOfType<CharacterAIScript>()) character->BackStepAnimation();
    StartCoroutine(FirstFadeTimeDelay());
}

engine::Routine AnimationScript::FirstFadeTimeDelay() {
    // SecondFadeFunction has to come after this wait. Called sooner, it would hide FirstFadeEnd
    // first and this line's resumption would then show it over shot 2.
    co_await engine::WaitForSeconds(1.0f);
    SetActive(FirstFadeEnd, true);
}

void AnimationScript::SecondFadeFunction() {
    SetActive(FirstFadeEnd, false);
    SetActive(SecondFadePanel, true);
    SetActive(SecondCharacter, true);
    SetActive(Character, false);
    SetActive(SecondCamera, true);
}

void AnimationScript::ThirdFadeFunction() { StartCoroutine(ThirdFadeTimeDelay()); }

engine::Routine AnimationScript::ThirdFadeTimeDelay() {
    // The same order matters here: FourthFadeFunction hides ThirdFadePanel, so it must run more
    // than a second after ThirdFadeFunction or the panel comes back on during shot 3.
    co_await engine::WaitForSeconds(1.0f);
    SetActive(SecondFadePanel, false);
    SetActive(ThirdFadePanel, true);
}

void AnimationScript::FourthFadeFunction() {
    SetActive(SecondCamera, false);
    SetActive(SecondCharacter, false);
    SetActive(ThirdFadePanel, false);
    SetActive(FourthFadePanel, true);
    SetActive(ThirdCharacter, true);
    SetActive(ThirdCamera, true);
}

void AnimationScript::FifthFadeFunction() {
    SetActive(FourthFadePanel, false);
    SetActive(FifthFadePanel, true);
    if (engine::AudioSource* sound = audioSound.Get()) {
        sound->playOnAwake = true;
        sound->Play();
    }
}

void AnimationScript::DoorAttachFunction() {
    // Switches the third character from the goal before the door to the one beyond it and puts him
    // back into the walk.
    if (auto* character = GetWorld().FindObjectOfType<ThirdCharacterAIScript>()) character->NextPathSetFunction();
}

void AnimationScript::Reflect(engine::TypeBuilder<AnimationScript>& t) {
    t.Field("Character", &AnimationScript::Character)
        .Field("SecondCharacter", &AnimationScript::SecondCharacter)
        .Field("ThirdCharacter", &AnimationScript::ThirdCharacter)
        .Field("SecondCamera", &AnimationScript::SecondCamera)
        .Field("ThirdCamera", &AnimationScript::ThirdCamera)
        .Field("FirstFadeEnd", &AnimationScript::FirstFadeEnd)
        .Field("SecondFadePanel", &AnimationScript::SecondFadePanel)
        .Field("ThirdFadePanel", &AnimationScript::ThirdFadePanel)
        .Field("FourthFadePanel", &AnimationScript::FourthFadePanel)
        .Field("FifthFadePanel", &AnimationScript::FifthFadePanel)
        .Field("audioSound", &AnimationScript::audioSound);
    t.Operation("CharacterRotateFunction", &AnimationScript::CharacterRotateFunction)
        .Operation("SecondFadeFunction", &AnimationScript::SecondFadeFunction)
        .Operation("ThirdFadeFunction", &AnimationScript::ThirdFadeFunction)
        .Operation("FourthFadeFunction", &AnimationScript::FourthFadeFunction)
        .Operation("FifthFadeFunction", &AnimationScript::FifthFadeFunction)
        .Operation("DoorAttachFunction", &AnimationScript::DoorAttachFunction);
}
