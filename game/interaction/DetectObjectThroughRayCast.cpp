/*
 * Turns each ray hit into shown buttons, written prompts and remembered targets, which the button
 * operations act on later. Update stores the hit, then runs the hand, target and drawer sections
 * in that order: the first sets ValueCheck, which the lock rows compare, and the second sets
 * openObjectCheck_, which the drawer test reads. Progress flags sit in SaveData::Instance, which
 * Start fills before the rows consult it. Trigger volumes work apart from the ray and go by the
 * tag of the collider entered.
 */
#include "game/interaction/DetectObjectThroughRayCast.h"

#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Log.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/doors/DoorOpenFunction.h"
#include "game/enemies/NoiseSignal.h"
#include "game/interaction/OrignalCardScript.h"
#include "game/interaction/ProbeUi.h"

#include <string>

using engine::GameObject;
using engine::Ref;

using namespace probe_ui;

// The code is the tag's place in ItemTags plus one, so "Card" at index 3 gives 4. TargetSection
// compares against these codes as plain numbers, so a tag inserted or moved in the table shifts
// what its rows ask for.
int DetectObjectThroughRayCast::ItemCode(std::string_view tag) {
    for (int i = 0; i < static_cast<int>(std::size(ItemTags)); ++i)
        if (ItemTags[i] == tag) return i + 1;
    return 0;
}

// ------------------------------------------------------------------ start-up

void DetectObjectThroughRayCast::Start() {
    // The reset has to come before the load: the other way round it would wipe the progress just
    // read.
    SaveData::Instance = SaveData{};
    SaveLoad::LoadProgress();
    // A controller already registered keeps the place; only an empty reference is filled.
    if (!instance) instance = this;

    const SaveData& save = SaveData::Instance;
    Show(BatteryFixed, save.BatteryPlace);
    Show(CardLock, save.CardLockUnlock);
    // A lock opened in an earlier session is hidden and OldLockSpawn is put where it stood,
    // unrotated. Without an OldLock object nothing is spawned, since the position comes from it.
    if (save.OldLockUnlock) {
        if (GameObject* oldLock = OldLock.Get()) {
            oldLock->SetActive(false);
            const engine::Quat none(1, 0, 0, 0);
            if (OldLockSpawn) GetWorld().Instantiate(OldLockSpawn, oldLock->GetTransform().Position(), none);
        }
    } else {
        Show(OldLock, true);
    }
    Write(TextArea, "You have entered in a wrong house.\nEscape to survive.");
}

// ------------------------------------------------------------------ the probe

void DetectObjectThroughRayCast::Update() {
    engine::Camera* camera = cam.Get();
    if (!camera) return;
    const engine::Transform& eye = camera->GetTransform();
    ray_ = {eye.Position(), eye.Forward()};

    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(*this, ray_, hit)) return;  // nothing hit: everything stays as it was
    // Both are kept for later: the pick-up reads the collider when its button is pressed, which
    // may be frames after this hit.
    hitCollider_ = hit.collider;
    hitObject_ = hit.gameObject;
    // HandSection returns early while something is carried, and the other sections only ever raise
    // the flag, so without this line a true from an earlier frame would stick.
    usable_ = false;

    HandSection(*hit.gameObject);
    // The reference is read afresh before each further section, so a target that went away during
    // the previous one is skipped.
    if (GameObject* still = hitObject_.Get()) TargetSection(*still);
    if (GameObject* still = hitObject_.Get()) DrawerSection(*still);
}

// Must run after TargetSection, which has just measured openObjectCheck_ for this same object.
void DetectObjectThroughRayCast::DrawerSection(GameObject& hitObject) {
    auto* drawer = hitObject.CompareTag("Draw") && openObjectCheck_ ? hitObject.GetComponent<InteractiveObject>() : nullptr;
    // The remembered drawer is replaced only by another one within reach; looking elsewhere hides
    // the button but does not forget it.
    if (drawer) {
        interactiveObject_ = drawer;
        usable_ = true;
    }
    Show(DrawOpenButton, drawer != nullptr);
}

// Acts on the remembered drawer, not on the current hit, and does nothing if that drawer is gone
// or none was ever reached.
void DetectObjectThroughRayCast::DrawFunction() {
    if (InteractiveObject* drawer = interactiveObject_.Get()) drawer->PerformAction();
}

void DetectObjectThroughRayCast::DoorOpenFunction() {
    // The namespace is needed: inside this member the bare name would find the member itself. The
    // door passed is whatever was hit last, so its tag is not checked here.
    doors::DoorOpenFunction(*this, door_.Get(), CarAnimator.Get(), carFrontCheck_);
}

// Measured from the body, not from the camera or the point the ray struck, so a large object whose
// origin lies far off can be out of range while its surface is close.
float DetectObjectThroughRayCast::DistanceTo(const GameObject& object) const {
    return engine::Math::Distance(GetTransform().Position(), object.GetTransform().Position());
}

// A scene without a card slot leaves CardAnimator as it was.
void DetectObjectThroughRayCast::FindCardAnimator() {
    if (auto* slot = GetWorld().FindObjectOfType<OrignalCardScript>())
        CardAnimator = slot->GetGameObject().GetComponent<engine::Animator>();
}

void DetectObjectThroughRayCast::HandSection(GameObject& hitObject) {
    // Returning here keeps hand_ and ValueCheck describing the carried item while the ray moves
    // over other things; the lock rows depend on that.
    if (!ObjectInHandCheck) {
        Show(PickButton, false);
        Show(DropButton, true);
        return;
    }
    hand_ = &hitObject;
    hasPlayer = DistanceTo(hitObject) <= PickRange;
    // Out of range counts as no item: a "Battery" at 1.9 gives 6, at 2.1 it gives 0 and the pick
    // button hides.
    const int code = hasPlayer ? ItemCode(hitObject.Tag()) : 0;
    Show(PickButton, code != 0);
    Show(DropButton, false);
    Write(ObjectName, "");
    // With an empty hand this follows the gaze. No lock's tag is an item tag, so resting on a lock
    // sets 0 before TargetSection compares it, and a key merely looked at earlier opens nothing.
    ValueCheck = code;
    if (code == ItemCode("Card")) FindCardAnimator();
    usable_ = code != 0;
}

// The first matching row wins. A row that needs reach fails as a whole when the target is too far,
// so a "Door" at 1.5 ends in the last branch, like an untagged wall.
void DetectObjectThroughRayCast::TargetSection(GameObject& hitObject) {
    door_ = &hitObject;
    const float distance = DistanceTo(hitObject);
    // Inclusive limit: exactly 1.25 is still within reach.
    openObjectCheck_ = distance <= UseRange;
    SaveData& save = SaveData::Instance;
    const std::string& tag = hitObject.Tag();
    const bool near = openObjectCheck_;
    // Rows 1 to 4 hide the lock button when they prompt; rows 5 to 7 leave it as it was.
    auto lockOffered = [&](bool offered, const char* prompt) {
        Show(LockButton, offered);
        if (!offered) Write(WhatINeed, prompt);
        // Only adds to the flag, so a refused lock never clears it.
        usable_ |= offered;
    };
    auto lockOrPrompt = [&](bool offered, const char* prompt) {
        if (offered) {
            Show(LockButton, true);
            usable_ = true;
        } else {
            Write(WhatINeed, prompt);
        }
    };

    // The saved flag is asked first, so an opened lock offers no button whatever is carried. Code
    // 2 is "OldLockKey", the second entry of ItemTags.
    if (tag == "OldLock" && near) {
        if (save.OldLockUnlock) Write(WhatINeed, "Unlocked!...");
        else lockOffered(ValueCheck == 2, "You Need Old Key!...");
    } else if (tag == "Handle" && near) {
        // Code 3 is "HandleKey"; no saved flag is consulted for this one.
        lockOffered(ValueCheck == 3, "You Need Handle...");
    } else if (tag == "CardLock" && near) {
        if (save.CardLockUnlock) Write(WhatINeed, "UnLocked!...");
        else lockOffered(ValueCheck == 4, "You Need! Original Card...");
    } else if (tag == "InputKeyLock" && near) {
        // The keypad is the one lock that wants an empty hand: even a plain "Pickable", code 1,
        // brings up the prompt.
        if (save.PasswordLockUnlock) Write(WhatINeed, "Unlocked!...");
        else lockOffered(ValueCheck == 0, "Drop your hand Object...");
    } else if (tag == "CutWire" && near) {
        // Code 5 is "Cutter". The two car rows below continue the sequence with 6 for "Battery"
        // and 7 for "FuelCan".
        lockOrPrompt(ValueCheck == 5, "You Need Cutter...");
    } else if (tag == "CarEngine" && near) {
        if (save.BatteryPlace) Write(WhatINeed, "Done!...");
        else lockOrPrompt(ValueCheck == 6, "You Need Battery...");
    } else if (tag == "Fuel" && near) {
        if (save.FuelEnter) Write(WhatINeed, "Done!...");
        else lockOrPrompt(ValueCheck == 7, "You Need Fuel!...");
    } else if (tag == "Door" && near) {
        // The coroutine lowers this flag, which keeps the hint from being written again on later
        // frames.
        if (textAreaCheck_) {
            Write(TextArea, "Find best possible way to escape!...");
            StartCoroutine(TextTimeDelay());
        }
        Show(EnterButton, false);
        Show(DoorOpenButton, true);
        Show(WindowEnterButton, false);
        Write(WhatINeed, "");
        usable_ = true;
    } else if (tag == "Window" && near) {
        // This row and the next mirror each other: "Window" offers the way in and hides the way
        // out, "Window1" the reverse.
        Show(EnterButton, false);
        Show(DoorOpenButton, false);
        Show(WindowEnterButton, true);
        Show(WindowOutButton, false);
        Write(WhatINeed, "");
        usable_ = true;
    } else if (tag == "Window1" && near) {
        Show(EnterButton, false);
        Show(DoorOpenButton, false);
        Show(WindowEnterButton, false);
        Show(WindowOutButton, true);
        Write(WhatINeed, "");
        usable_ = true;
    } else if (tag == "Door S" && near) {
        // The look itself sets the door off: no button is offered and the reticle stays idle.
        SetBool(NewDoorS, "NewDoor", true);
    } else if (tag == "DoorSS" && near) {
        SetBool(NewDoorSS, "NewDoorSS", true);
    } else if (tag == "CarFront" && distance <= CarFrontRange) {
        engine::Log::Info("Car Front If else Condition!");
        // This row goes by CarFrontRange instead of openObjectCheck_: at 1.6 the button shows
        // although UseRange is exceeded.
        Show(DoorOpenButton, true);
        Show(EnterButton, false);
        usable_ = true;
    } else if (tag == "EnterCar" && near) {
        Show(EnterButton, true);
        Show(DoorOpenButton, false);
        usable_ = true;
    } else if (tag == "Enemy") {
        // Enemies count at any distance. The target recorded is the object assigned to the field,
        // not the one the ray struck.
        RayCastHitEnemyCheck = true;
        tempGameObject = Hagwen;
    } else if (tag == "Enemy1") {
        RayCastHitEnemyCheck = true;
        tempGameObject = Grandpa;
    } else if (tag == "MainDoor") {
        // Seeing the main door is enough, from any distance. The flag is set ahead of the save so
        // that it is part of it.
        save.DoorTaskCheck = true;
        SaveLoad::SaveProgress();
    } else {
        // Reached by other tags and by reachable kinds that are too far away. The drawer button is
        // absent because DrawerSection sets it right afterwards.
        RayCastHitEnemyCheck = false;
        Show(EnterButton, false);
        Show(DoorOpenButton, false);
        Show(WindowEnterButton, false);
        Show(WindowOutButton, false);
        Show(LockButton, false);
        Write(WhatINeed, "");
    }
}

engine::Routine DetectObjectThroughRayCast::TextTimeDelay() {
    // Lowered before the wait: lowered after it, every frame spent on a door during those 3
    // seconds would start another coroutine.
    textAreaCheck_ = false;
    co_await engine::WaitForSeconds(HintSeconds);
    Write(TextArea, "");
}

// ------------------------------------------------------------------ trigger volumes

namespace {
// A tap's water: the effect on that object; an object without one is left as it is.
void RunWater(GameObject* water, bool on) {
    auto* effect = water ? water->GetComponent<engine::ParticleSystem>() : nullptr;
    if (!effect) return;
    if (on) effect->Play();
    else effect->Stop();
}
}  // namespace

void DetectObjectThroughRayCast::OnTriggerEnter(engine::Collider& other) {
    const std::string& tag = other.Tag();
    if (tag == "Tap1") {
        RunWater(FirstParticle.Get(), true);
        RunWater(SecondParticle.Get(), true);
        Play(TapSound);
    } else if (tag == "TapStop") {
        // One stop volume serves both taps, because they share TapSound: silencing it while one
        // pair still ran would leave water without sound.
        for (const Ref<GameObject>* water : {&FirstParticle, &SecondParticle, &ThirdParticle, &ForthParticle})
            RunWater(water->Get(), false);
        Stop(TapSound);
    } else if (tag == "Tap2") {
        RunWater(ThirdParticle.Get(), true);
        RunWater(ForthParticle.Get(), true);
        Play(TapSound);
    } else if (tag == "ToyHorse") {
        SetBool(ToyHorseAnimator, "Play", true);
        Play(ToyHorseSound);
    } else if (tag == "ToyHorseStop") {
        SetBool(ToyHorseAnimator, "Play", false);
        Stop(ToyHorseSound);
    } else if (tag == "Bell") {
        Play(BellSound);
        // The noise is raised with the bell's own object, not with the player's.
        noise::Raise(GetWorld(), other.GetGameObject());
    } else if (tag == "FindCar") {
        SaveData::Instance.CarTaskCheck = true;
        SaveLoad::SaveProgress();
    }
}

// ------------------------------------------------------------------ registry

void DetectObjectThroughRayCast::Reflect(engine::TypeBuilder<DetectObjectThroughRayCast>& t) {
    using D = DetectObjectThroughRayCast;
    // The private probe state is not listed. CardAnimator and tempGameObject are, although the
    // probe overwrites them while the scene runs.
    t
        .Field("NewDoorSS", &D::NewDoorSS)
        .Field("NewDoorS", &D::NewDoorS)
        .Field("CardAnimator", &D::CardAnimator)
        .Field("DoorTaskPanel", &D::DoorTaskPanel)
        .Field("CarTaskPanel", &D::CarTaskPanel)
        .Field("TaskPanel", &D::TaskPanel)
        .Field("DoorAdButton", &D::DoorAdButton)
        .Field("CarAdButton", &D::CarAdButton)
        .Field("DoorCardTickImage", &D::DoorCardTickImage)
        .Field("DoorPasswordTickImage", &D::DoorPasswordTickImage)
        .Field("DoorKeyTickImage", &D::DoorKeyTickImage)
        .Field("CarBatteryTickImage", &D::CarBatteryTickImage)
        .Field("CarFuelTickImage", &D::CarFuelTickImage)
        .Field("MuzzleFlash", &D::MuzzleFlash)
        .Field("BellSound", &D::BellSound)
        .Field("ToyHorseSound", &D::ToyHorseSound)
        .Field("FireSound", &D::FireSound)
        .Field("PistoEmptySound", &D::PistoEmptySound)
        .Field("PickUpSound", &D::PickUpSound)
        .Field("BatteryandFuelSound", &D::BatteryandFuelSound)
        .Field("UnlockSound", &D::UnlockSound)
        .Field("TapSound", &D::TapSound)
        .Field("Player", &D::Player)
        .Field("ToyHorseAnimator", &D::ToyHorseAnimator)
        .Field("WindowOutPoint", &D::WindowOutPoint)
        .Field("WindowEnterPoint", &D::WindowEnterPoint)
        .Field("FirstParticle", &D::FirstParticle)
        .Field("SecondParticle", &D::SecondParticle)
        .Field("ThirdParticle", &D::ThirdParticle)
        .Field("ForthParticle", &D::ForthParticle)
        .Field("PickButton", &D::PickButton)
        .Field("DropButton", &D::DropButton)
        .Field("DoorOpenButton", &D::DoorOpenButton)
        .Field("DrawOpenButton", &D::DrawOpenButton)
        .Field("WindowEnterButton", &D::WindowEnterButton)
        .Field("WindowOutButton", &D::WindowOutButton)
        .Field("LockButton", &D::LockButton)
        .Field("FireButton", &D::FireButton)
        .Field("DrinkButton", &D::DrinkButton)
        .Field("ObjectName", &D::ObjectName)
        .Field("WhatINeed", &D::WhatINeed)
        .Field("TextArea", &D::TextArea)
        .Field("PickObjectLocation", &D::PickObjectLocation)
        .Field("ObjectDropPosition", &D::ObjectDropPosition)
        .Field("OldLockSpawn", &D::OldLockSpawn)
        .Field("OldLock", &D::OldLock)
        .Field("FixedHandle", &D::FixedHandle)
        .Field("BucketObject", &D::BucketObject)
        .Field("CardLock", &D::CardLock)
        .Field("InputFieldPanel", &D::InputFieldPanel)
        .Field("CompleteWire", &D::CompleteWire)
        .Field("CutWire", &D::CutWire)
        .Field("WingsCollider", &D::WingsCollider)
        .Field("BatteryFixed", &D::BatteryFixed)
        .Field("FuelFillPanel", &D::FuelFillPanel)
        .Field("CarAnimator", &D::CarAnimator)
        .Field("InnerCamera", &D::InnerCamera)
        .Field("OutButton", &D::OutButton)
        .Field("EnterKeyButton", &D::EnterKeyButton)
        .Field("EnterButton", &D::EnterButton)
        .Field("JoystickImage", &D::JoystickImage)
        .Field("Hagwen", &D::Hagwen)
        .Field("Grandpa", &D::Grandpa)
        .Field("tempGameObject", &D::tempGameObject)
        .Field("ObjectInHandCheck", &D::ObjectInHandCheck)
        .Field("beingCarried", &D::beingCarried)
        .Field("hasPlayer", &D::hasPlayer)
        .Field("cam", &D::cam)
        .Field("ValueCheck", &D::ValueCheck)
        .Field("Bullet", &D::Bullet)
        .Field("Bullets", &D::Bullets)
        .Field("BulletSpawnPoint", &D::BulletSpawnPoint)
        .Field("RayCastHitEnemyCheck", &D::RayCastHitEnemyCheck)
        .Field("FinalDoorOpenButton", &D::FinalDoorOpenButton)
        .Field("EndFadePanel", &D::EndFadePanel)
        .Field("hintcheck", &D::hintcheck)
        .Field("HintButtonCheck", &D::HintButtonCheck);
    // Operations take no arguments, so what a press acts on must already be held in the members
    // set by the last probe.
    t
        .Operation("PickObjectFunction", &D::PickObjectFunction)
        .Operation("DropObjectFunction", &D::DropObjectFunction)
        .Operation("LocksFunction", &D::LocksFunction)
        .Operation("DoorOpenFunction", &D::DoorOpenFunction)
        .Operation("DrawFunction", &D::DrawFunction)
        .Operation("WindowEnterFunction", &D::WindowEnterFunction)
        .Operation("WindowOutFunction", &D::WindowOutFunction)
        .Operation("FillFuelFunction", &D::FillFuelFunction)
        .Operation("EnterCarFunction", &D::EnterCarFunction)
        .Operation("OutCarFunction", &D::OutCarFunction)
        .Operation("EnterKeyFunction", &D::EnterKeyFunction)
        .Operation("FinalDoorOpenFunction", &D::FinalDoorOpenFunction)
        .Operation("FireBulletFunction", &D::FireBulletFunction)
        .Operation("AdOrHintFunction", &D::AdOrHintFunction)
        .Operation("MainDoorTaskInfoFunction", &D::MainDoorTaskInfoFunction)
        .Operation("CarAreaTaskFunction", &D::CarAreaTaskFunction);
}
