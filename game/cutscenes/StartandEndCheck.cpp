/*
 * Picks what the cut-scene scene shows from the save record, then applies the sound setting.
 * ModeSelected true means the opening and false an ending; CarEndTrue chooses between the two
 * endings. The flag is set to true by EndGameCarScript::NavigateTo and to false when the opening
 * is skipped or plays to its end.
 */
#include "game/cutscenes/StartandEndCheck.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/World.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/cutscenes/CutsceneSupport.h"

using cutscenes::SetActive;

void StartandEndCheck::Start() {
    // Must come before the flags are read, so that the choice rests on the file and not on older
    // live values.
    cutscenes::ReloadSaveRecord();
    const bool opening = SaveData::Instance.ModeSelected;
    SetActive(SkipButton, opening);
    SetActive(StartThings, opening);
    SetActive(StartDoor, opening);
    SetActive(EndThings, !opening);
    SetActive(EndCamera, !opening);
    SetActive(EndDoor, !opening);
    // In the opening, both ending objects keep the active state the scene gave them.
    if (!opening) {
        SetActive(CarENDGame, SaveData::Instance.CarEndTrue);
        SetActive(PlayerEndGame, !SaveData::Instance.CarEndTrue);
    }
    SoundFunction();
}

void StartandEndCheck::NagivateTo(int Scene) {
    // Saved before the scene changes; while it stays false, this scene shows an ending when it is
    // opened again.
    SaveData::Instance.ModeSelected = false;
    SaveLoad::SaveProgress();
    GetWorld().LoadScene(Scene);
}

void StartandEndCheck::SoundFunction() {
    engine::AudioListener::SetVolume(SaveData::Instance.SoundCheck ? 1.0f : 0.0f);
}

void StartandEndCheck::Reflect(engine::TypeBuilder<StartandEndCheck>& t) {
    t.Field("StartThings", &StartandEndCheck::StartThings)
        .Field("EndThings", &StartandEndCheck::EndThings)
        .Field("EndCamera", &StartandEndCheck::EndCamera)
        .Field("StartDoor", &StartandEndCheck::StartDoor)
        .Field("EndDoor", &StartandEndCheck::EndDoor)
        .Field("CarENDGame", &StartandEndCheck::CarENDGame)
        .Field("PlayerEndGame", &StartandEndCheck::PlayerEndGame)
        .Field("SkipButton", &StartandEndCheck::SkipButton);
    t.Operation("NagivateTo", &StartandEndCheck::NagivateTo).Operation("SoundFunction", &StartandEndCheck::SoundFunction);
}
