// The interaction controller's escape work: the lock button's cases, the final door and
// the escape, the task panel with its hint button, and the two window passages.
#include "engine/character/FirstPersonController.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "game/ads/AdManager.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/interaction/DetectObjectThroughRayCast.h"
#include "game/interaction/ProbeUi.h"
#include "game/locks/ObjectRotator.h"

using engine::GameObject;

using namespace probe_ui;

// ------------------------------------------------------------------ the lock button

void DetectObjectThroughRayCast::LocksFunction() {
    SaveData& save = SaveData::Instance;
    switch (ValueCheck) {
        case 0:  // empty hand: the keypad's password panel
            Show(InputFieldPanel, true);
            break;
        case 2:  // old key: the padlock drops open
            Play(UnlockSound);
            if (GameObject* padlock = door_.Get()) {
                const engine::Quat none(1, 0, 0, 0);
                if (OldLockSpawn) GetWorld().Instantiate(OldLockSpawn, padlock->GetTransform().Position(), none);
                padlock->SetActive(false);
            }
            Show(LockButton, false);
            save.OldLockUnlock = true;
            SaveLoad::SaveProgress();
            FinalDoorCheck();
            break;
        case 3:  // handle: fixed on the well, which shows its bucket; the handle is used up
            Show(BucketObject, true);
            Show(LockButton, false);
            Show(FixedHandle, true);
            if (beingCarried) {
                if (GameObject* handle = hand_.Get()) handle->SetActive(false);
            }
            DropObjectFunction();
            break;
        case 4:  // key card: into the slot
            SetBool(CardAnimator, "CardMove", true);
            Show(CardLock, true);
            Show(LockButton, false);
            save.CardLockUnlock = true;
            SaveLoad::SaveProgress();
            FinalDoorCheck();
            break;
        case 5:  // cutter: the fan's wire is cut and its blades stop, opening the way past it
            Show(CompleteWire, false);
            Show(CutWire, true);
            if (engine::Collider* wings = WingsCollider.Get()) wings->SetEnabled(false);
            if (auto* blades = GetWorld().FindObjectOfType<ObjectRotator>()) blades->RotarSpeed = 0;
            break;

        case 6:  // battery: into the car's engine bay (game/car)
            BatteryLockFunction();
            break;
        case 7:  // fuel can: the fuel panel at the car's cap (game/car)
            FuelLockFunction();
            break;

        default:  // a plain pickable, the car key, the pistol, the drink: nothing to open
            break;
    }
}

void DetectObjectThroughRayCast::FinalDoorCheck() {
    const SaveData& save = SaveData::Instance;
    if (save.CardLockUnlock && save.OldLockUnlock && save.PasswordLockUnlock) Show(FinalDoorOpenButton, true);
}

// ------------------------------------------------------------------ the escape

void DetectObjectThroughRayCast::FinalDoorOpenFunction() {
    SaveData& save = SaveData::Instance;
    save.CarEndTrue = false;
    save.ModeSelected = false;
    SaveLoad::SaveProgress();
    Show(Hagwen, false);
    Show(Grandpa, false);
    Write(WhatINeed, "Cong.... Finally, You Leave this House!...");
    Show(EndFadePanel, true);
    StartCoroutine(TimeDelay1());
}

engine::Routine DetectObjectThroughRayCast::TimeDelay1() {
    // Real time: a level whose objective is won on the way stops game time, and the escape
    // already under way must not stop with it.
    co_await engine::WaitForSecondsRealtime(EscapeSeconds);
    GetWorld().LoadScene(CutSceneBuildIndex);
}

// ------------------------------------------------------------------ the task panel

void DetectObjectThroughRayCast::AdOrHintFunction() {
    Show(TaskPanel, !hintcheck);
    hintcheck = !hintcheck;
    const SaveData& save = SaveData::Instance;
    if (!save.DoorTaskCheck && !save.CarTaskCheck) {
        Korvane::AdManager::ShowRewardBasedVideo(nullptr);
        return;
    }
    if (!HintButtonCheck) {
        Show(TaskPanel, false);
        HintButtonCheck = true;
        return;
    }
    RefreshTaskPanel();
    HintButtonCheck = false;
}

void DetectObjectThroughRayCast::RefreshTaskPanel() {
    const SaveData& save = SaveData::Instance;
    Show(DoorTaskPanel, save.DoorTaskCheck);
    Show(DoorAdButton, !save.DoorTaskCheck);
    if (save.DoorTaskCheck) {
        Show(DoorCardTickImage, save.CardLockUnlock);
        Show(DoorPasswordTickImage, save.PasswordLockUnlock);
        Show(DoorKeyTickImage, save.OldLockUnlock);
    }
    Show(CarTaskPanel, save.CarTaskCheck);
    Show(CarAdButton, !save.CarTaskCheck);
    if (save.CarTaskCheck) {
        Show(CarBatteryTickImage, save.BatteryPlace);
        Show(CarFuelTickImage, save.FuelEnter);
    }
}

void DetectObjectThroughRayCast::MainDoorTaskInfoFunction() {
    const SaveData& save = SaveData::Instance;
    Show(DoorTaskPanel, true);
    Show(DoorAdButton, false);
    Show(DoorCardTickImage, save.CardLockUnlock);
    Show(DoorPasswordTickImage, save.PasswordLockUnlock);
    Show(DoorKeyTickImage, save.OldLockUnlock);
}

void DetectObjectThroughRayCast::CarAreaTaskFunction() {
    const SaveData& save = SaveData::Instance;
    Show(CarTaskPanel, true);
    Show(CarAdButton, false);
    Show(CarBatteryTickImage, save.BatteryPlace);
    Show(CarFuelTickImage, save.FuelEnter);
}

// ------------------------------------------------------------------ the window passages

namespace {

// Puts the player at an anchor, facing its way. The anchor marks where his feet go (it
// stands on the floor), so the body's capsule is lifted to stand on it instead of being
// sunk half into the ground, which would let it fall out of the house; and the look takes
// the new facing as its start, or its next frame would turn him back.
void PassThrough(GameObject* player, GameObject* anchor) {
    if (!player || !anchor) return;
    engine::Transform& body = player->GetTransform();
    const engine::Transform& at = anchor->GetTransform();
    engine::Vec3 position = at.Position();
    if (auto* capsule = player->GetComponent<engine::CharacterController>())
        position.y += capsule->Height() * 0.5f * body.LossyScale().y + capsule->skinWidth;
    body.SetPositionAndRotation(position, at.Rotation());
    if (auto* walker = player->GetComponent<engine::FirstPersonController>()) {
        GameObject* head = walker->camera.Get();
        walker->look.Init(body, head ? &head->GetTransform() : nullptr);
    }
}

}  // namespace

void DetectObjectThroughRayCast::WindowEnterFunction() { PassThrough(Player.Get(), WindowOutPoint.Get()); }

void DetectObjectThroughRayCast::WindowOutFunction() { PassThrough(Player.Get(), WindowEnterPoint.Get()); }
