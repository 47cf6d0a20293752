/*
 * Runs the car ending from a single flag: Start launches the wait, the wait sets check, and Update
 * moves the car in each frame after that. The trigger swaps the animator flags and leaves check
 * alone. NavigateTo stores the end of the run before it changes scene.
 */
#include "game/cutscenes/EndGameCarScript.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/cutscenes/CutsceneSupport.h"

using cutscenes::SetBool;

void EndGameCarScript::Start() {
    cutscenes::ReloadSaveRecord();
    StartCoroutine(TimeDelay());
}

engine::Routine EndGameCarScript::TimeDelay() {
    co_await engine::WaitForSeconds(0.5f);
    check = true;
    SetBool(EndGameAnimation, "Move", true);
    SetBool(EndGameAnimation, "EndGame", false);
}

void EndGameCarScript::Update() {
    // The distance covered depends on the frame rate: with z = 0.1 the car moves 6 units in 60
    // frames but 3 in 30.
    if (check) GetTransform().Translate(engine::Vec3(x, y, z), engine::Space::Self);
}

void EndGameCarScript::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetGameObject().CompareTag("EndGame")) return;
    SetBool(EndGameAnimation, "EndGame", true);
    SetBool(EndGameAnimation, "Move", false);
}

void EndGameCarScript::NavigateTo(int scene) {
    // StartandEndCheck reads true as "show the opening", so the cut-scene scene starts a new film
    // next time.
    SaveData::Instance.ModeSelected = true;  // the run is over
    SaveLoad::SaveProgress();
    GetWorld().LoadScene(scene);
}

void EndGameCarScript::Reflect(engine::TypeBuilder<EndGameCarScript>& t) {
    t.Field("x", &EndGameCarScript::x)
        .Field("y", &EndGameCarScript::y)
        .Field("z", &EndGameCarScript::z)
        .Field("EndGameAnimation", &EndGameCarScript::EndGameAnimation)
        .Field("check", &EndGameCarScript::check);
    t.Operation("NavigateTo", &EndGameCarScript::NavigateTo);
}
