#pragma once
// The interaction controller on the player's body. Every frame it casts a ray along the
// camera's line of sight and, from the tag of what it rests on, decides which action
// buttons show, which requirement prompt is written and what the next button press acts
// on. Buttons only call its operations; the body's trigger volumes (taps, the toy horse,
// the bell, the garage) are handled here too. One per gameplay scene, reached by others
// through `instance`.
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Template.h"
#include "engine/ui/Graphics.h"
#include "game/fixtures/InteractiveObject.h"

#include <string_view>

class DetectObjectThroughRayCast : public engine::Component {
public:
    // Distances between the body's origin and the probed object's origin; the limit is in range.
    static constexpr float PickRange = 2.0f;
    static constexpr float UseRange = 1.25f;
    static constexpr float CarFrontRange = 2.0f;
    static constexpr float HintSeconds = 3.0f;  // the first-door hint stays this long
    static constexpr float MuzzleFlashSeconds = 0.1f;  // a shot's flash stays this long

    // Item codes (ValueCheck): 0 is none, then the item tags in this order.
    static constexpr std::string_view ItemTags[] = {"Pickable", "OldLockKey", "HandleKey", "Card",    "Cutter",
                                                    "Battery",  "FuelCan",    "CarKey",    "Pistol",  "Drink"};
    // The code of an item tag, 0 for anything else.
    static int ItemCode(std::string_view tag);

    engine::Ref<engine::Animator> NewDoorSS;  // scare door behind "DoorSS" targets
    engine::Ref<engine::Animator> NewDoorS;   // scare door behind "Door S" targets
    engine::Ref<engine::Animator> CardAnimator;  // the card slot's, looked up by the probe and the pick-up
    engine::Ref<engine::GameObject> DoorTaskPanel, CarTaskPanel, TaskPanel;
    engine::Ref<engine::GameObject> DoorAdButton, CarAdButton;
    engine::Ref<engine::GameObject> DoorCardTickImage, DoorPasswordTickImage, DoorKeyTickImage, CarBatteryTickImage,
        CarFuelTickImage;
    engine::Ref<engine::GameObject> MuzzleFlash;
    engine::Ref<engine::AudioSource> BellSound, ToyHorseSound, FireSound, PistoEmptySound, PickUpSound,
        BatteryandFuelSound, UnlockSound, TapSound;
    engine::Ref<engine::GameObject> Player;
    engine::Ref<engine::Animator> ToyHorseAnimator;
    engine::Ref<engine::GameObject> WindowOutPoint, WindowEnterPoint;
    // The taps' running water: objects carrying a particle effect, played and stopped by the taps' volumes.
    engine::Ref<engine::GameObject> FirstParticle, SecondParticle, ThirdParticle, ForthParticle;
    engine::Ref<engine::GameObject> PickButton, DropButton, DoorOpenButton, DrawOpenButton, WindowEnterButton,
        WindowOutButton, LockButton, FireButton, DrinkButton;
    engine::Ref<engine::Text> ObjectName;  // the name of what is in hand
    engine::Ref<engine::Text> WhatINeed;   // the requirement prompt
    engine::Ref<engine::Text> TextArea;    // the story line
    engine::Ref<engine::GameObject> PickObjectLocation;  // the hand anchor
    engine::Ref<engine::GameObject> ObjectDropPosition;  // where a dropped object starts falling
    engine::Template OldLockSpawn;
    engine::Ref<engine::GameObject> OldLock;
    engine::Ref<engine::GameObject> FixedHandle, BucketObject;
    engine::Ref<engine::GameObject> CardLock;
    engine::Ref<engine::GameObject> InputFieldPanel;
    engine::Ref<engine::GameObject> CompleteWire, CutWire;
    engine::Ref<engine::Collider> WingsCollider;  // the blades' own, which closes the way past the fan
    engine::Ref<engine::GameObject> BatteryFixed;
    engine::Ref<engine::GameObject> FuelFillPanel;
    engine::Ref<engine::Animator> CarAnimator;
    engine::Ref<engine::GameObject> InnerCamera, OutButton, EnterKeyButton, EnterButton;
    engine::Ref<engine::Image> JoystickImage;
    engine::Ref<engine::GameObject> Hagwen, Grandpa;
    engine::Ref<engine::GameObject> tempGameObject;  // the enemy the probe last rested on
    bool ObjectInHandCheck = true;  // the hand is empty
    bool beingCarried = false;
    bool hasPlayer = false;  // the last object probed with an empty hand is within pick range
    engine::Ref<engine::Camera> cam;
    int ValueCheck = 0;  // item code, see ItemTags
    engine::Template Bullet;
    int Bullets = 6;  // the pistol's shots left this scene, never refilled
    engine::Ref<engine::GameObject> BulletSpawnPoint;
    bool RayCastHitEnemyCheck = false;
    engine::Ref<engine::GameObject> FinalDoorOpenButton;
    engine::Ref<engine::GameObject> EndFadePanel;

    // The live controller; empty when none has started.
    static inline engine::Ref<DetectObjectThroughRayCast> instance;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    // ---- hand (carrying) ----
    void PickObjectFunction();
    void DropObjectFunction();

    // ---- the locks, the escape, the task panel and the windows (game/locks/LockCases.cpp) ----
    // The lock button: acts on what the probe rests on with the item in hand (ValueCheck).
    void LocksFunction();
    // Shows the final-door button once all three of the main door's locks are open.
    void FinalDoorCheck();
    // The final-door button: saves the on-foot ending, fades out and, after EscapeSeconds
    // of real time, loads the cut-scene scene.
    void FinalDoorOpenFunction();
    engine::Routine TimeDelay1();
    static constexpr float EscapeSeconds = 1.0f;
    static constexpr int CutSceneBuildIndex = 3;
    // The hint button: toggles the task panel and refreshes its sections.
    void AdOrHintFunction();
    void MainDoorTaskInfoFunction();
    void CarAreaTaskFunction();
    // The window buttons: through the pantry window to the garden and back.
    void WindowEnterFunction();
    void WindowOutFunction();
    bool hintcheck = false;        // TaskPanel is shown
    bool HintButtonCheck = true;   // the next press with a route known refreshes the panel

    // ---- the doors and drawers ----
    // The door button: swings the probed door, or opens and closes the car's front.
    void DoorOpenFunction();
    // The drawer button: opens or shuts the drawer the probe last rested on.
    void DrawFunction();
    // ---- the car (game/car/CarFunctions.cpp) ----
    // The lock button's car cases: the battery into the engine, the fuel can at the cap.
    void BatteryLockFunction();
    void FuelLockFunction();
    // The fuel panel's fill button: the tank is filled and the can used up.
    void FillFuelFunction();
    void EnterCarFunction();
    void OutCarFunction();
    // The key button in the car: with the car key in hand and both battery and fuel in
    // place, the car drives off.
    void EnterKeyFunction();
    // The fire button (game/weapons/FireBulletFunction.cpp): a shot, its flash, and a bullet
    // at the enemy the probe last rested on.
    void FireBulletFunction();

    // The first-door hint: shown once per scene, cleared after HintSeconds.
    engine::Routine TextTimeDelay();
    // Hides the muzzle flash MuzzleFlashSeconds after a shot.
    engine::Routine MuzzleFlashTimeDelay();

    // What the probe rests on in this frame offers an action (the reticle shows it).
    bool RestsOnUsable() const { return usable_; }
    // The object the last probe hit, whatever its tag (the target of the door, lock and car
    // operations); empty before the first hit.
    engine::GameObject* Door() const { return door_.Get(); }
    engine::GameObject* Hand() const { return hand_.Get(); }
    bool OpenObjectCheck() const { return openObjectCheck_; }
    bool TextAreaCheck() const { return textAreaCheck_; }

    static void Reflect(engine::TypeBuilder<DetectObjectThroughRayCast>& t);

private:
    void HandSection(engine::GameObject& hitObject);
    void TargetSection(engine::GameObject& hitObject);
    void DrawerSection(engine::GameObject& hitObject);
    float DistanceTo(const engine::GameObject& object) const;
    void FindCardAnimator();
    // Empties the hand of an item used up where it was put: hidden, released from the anchor.
    void UseUpHand();
    void SetJoystickShown(bool shown);
    void RefreshTaskPanel();

    // The last probe: the ray and what it hit (kept as references: the hit may be destroyed).
    engine::Ray ray_;
    engine::Ref<engine::Collider> hitCollider_;
    engine::Ref<engine::GameObject> hitObject_;
    engine::Ref<engine::GameObject> hand_;  // the carried object; with an empty hand the one last probed
    engine::Ref<engine::GameObject> door_;
    engine::Ref<InteractiveObject> interactiveObject_;  // the drawer last probed within reach
    bool carFrontCheck_ = true;                         // the next press opens the car's front
    bool openObjectCheck_ = false;
    bool textAreaCheck_ = true;
    bool usable_ = false;
};
