#include "game/car/CarMovingScript.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"

void CarMovingScript::Update() {
    const engine::Vec3 step(x, y, z);
    const bool driving = step != engine::Vec3(0, 0, 0);
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        if (driving && body->isKinematic) {
            body->useGravity = false;
            body->freezeRotation = true;
        }
        body->isKinematic = !driving;
        if (!driving) body->velocity = body->angularVelocity = engine::Vec3(0, 0, 0);
    }
    // A paused game steps no physics: a car still moving then would pass through the wall
    // unnoticed and never end the run.
    if (!driving || Time().timeScale <= 0) return;
    GetTransform().Translate(step, engine::Space::Self);
}

void CarMovingScript::OnCollisionEnter(engine::Collision& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag("End")) return;
    if (engine::GameObject* fade = EndFadePanel.Get()) fade->SetActive(true);
    z = 0;
    // One ending per run, however often the body touches the wall again while it settles.
    if (ended_) return;
    ended_ = true;
    StartCoroutine(TimeDelay());
}

engine::Routine CarMovingScript::TimeDelay() {
    SaveData::Instance.CarEndTrue = true;
    SaveData::Instance.ModeSelected = false;
    SaveLoad::SaveProgress();
    // Real time: a level won or a menu opened during the fade must not hold the escape.
    co_await engine::WaitForSecondsRealtime(EndSeconds);
    GetWorld().LoadScene(CutSceneBuildIndex);
}
