// The interaction controller's car operations: the battery and the fuel into the car, the
// driver's seat and the car key.
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/car/CarMovingScript.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/interaction/DetectObjectThroughRayCast.h"
#include "game/interaction/ProbeUi.h"

using namespace probe_ui;

namespace {
// CarMovingScript adds this once per frame without scaling by frame time: at 60 frames a second
// the car covers 2.1 units a second.
constexpr float DriveStep = 0.035f;  // units per frame along the car's forward axis
}

// Empties the hand after its item is used. The item is fetched while beingCarried is still set,
// because hand_ counts only then; it is hidden and detached, not destroyed.
void DetectObjectThroughRayCast::UseUpHand() {
    ValueCheck = 0;
    if (engine::GameObject* item = beingCarried ? hand_.Get() : nullptr) {
        item->SetActive(false);
        item->GetTransform().SetParent(nullptr, true);
    }
    ObjectInHandCheck = true;
    beingCarried = false;
    Write(ObjectName, "");
}

void DetectObjectThroughRayCast::BatteryLockFunction() {
    Play(BatteryandFuelSound);
    Show(BatteryFixed, true);
    UseUpHand();
    SaveData::Instance.BatteryPlace = true;
    SaveLoad::SaveProgress();
}

// Only opens the panel. The can stays in hand and FuelEnter stays unset until FillFuelFunction
// completes the filling.
void DetectObjectThroughRayCast::FuelLockFunction() {
    Show(FuelFillPanel, true);
}

void DetectObjectThroughRayCast::FillFuelFunction() {
    Play(BatteryandFuelSound);
    UseUpHand();
    SaveData::Instance.FuelEnter = true;
    SaveLoad::SaveProgress();
    Show(FuelFillPanel, false);
}

void DetectObjectThroughRayCast::SetJoystickShown(bool shown) {
    if (engine::Image* stick = JoystickImage.Get()) {
        // A stick that is merely transparent would still catch touches, so its raycast target goes
        // off with it.
        stick->raycastTarget = shown;
        stick->color.a = shown ? 1.0f : 0.0f;
    }
}

void DetectObjectThroughRayCast::EnterCarFunction() {
    Show(InnerCamera, true);
    Show(EnterKeyButton, true);
    Show(EnterButton, false);
    Show(OutButton, true);
    SetJoystickShown(false);
}

void DetectObjectThroughRayCast::OutCarFunction() {
    Show(InnerCamera, false);
    Show(OutButton, false);
    Show(EnterKeyButton, false);
    SetJoystickShown(true);
}

// The key has to be the item in hand, since ValueCheck is compared with its code and UseUpHand
// resets that to 0. The key is tested first, so without it the player reads only about the key,
// even if the battery is missing too.
void DetectObjectThroughRayCast::EnterKeyFunction() {
    if (ValueCheck != ItemCode("CarKey")) {
        Write(WhatINeed, "You Need Car Key!....");
        return;
    }
    SaveData& save = SaveData::Instance;
    if (!save.BatteryPlace || !save.FuelEnter) {
        Write(WhatINeed, "You Need Fuel and Battery!....");
        return;
    }
    Show(Hagwen, false);
    Show(Grandpa, false);
    Write(WhatINeed, "Cong.... Finally, You Leave this House!...");
    // A step other than zero is all that starts the car; its own Update does the driving from the
    // next call on.
    if (auto* car = GetWorld().FindObjectOfType<CarMovingScript>()) car->z = DriveStep;
    save.ModeSelected = true;
    SaveLoad::SaveProgress();
}
