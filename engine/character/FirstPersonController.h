#pragma once
// The standard first-person player: walks and strafes on the "Horizontal" and "Vertical"
// axes (running while LeftShift is held), jumps on "Jump", falls under gravity and keeps
// to the ground, all through the CharacterController on its object; turns the body and
// tilts `camera` from its look input (see FirstPersonLook). Movement is worked out every
// physics step, the jump press is caught every frame, the look is applied after every
// component's Update so that a look input written during Update counts the same frame.
// With `mouseLook` it asks for the mouse (Cursor::SetLookWanted) and, while the mouse is
// captured, adds Mouse X / Mouse Y times `mouseLookScale` to that frame's look input.
#include "engine/character/FirstPersonLook.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"

namespace engine {

class CharacterController;

class FirstPersonController : public Component {
public:
    float walkSpeed = 5;
    float runSpeed = 10;
    float jumpSpeed = 10;
    float stickToGroundForce = 10;
    float gravityMultiplier = 2;
    Ref<GameObject> camera;  // the head; tilts up and down
    FirstPersonLook look;
    bool mouseLook = true;
    float mouseLookScale = 10;  // look input per unit of Mouse X/Y: 10 turns a mouse pixel as far as a touch pixel

    bool IsWalking() const { return walking_; }
    bool IsJumping() const { return jumping_; }

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    static void Reflect(TypeBuilder<FirstPersonController>& t) {
        t.Field("walkSpeed", &FirstPersonController::walkSpeed)
            .Field("runSpeed", &FirstPersonController::runSpeed)
            .Field("jumpSpeed", &FirstPersonController::jumpSpeed)
            .Field("stickToGroundForce", &FirstPersonController::stickToGroundForce)
            .Field("gravityMultiplier", &FirstPersonController::gravityMultiplier)
            .Field("camera", &FirstPersonController::camera)
            .Field("look", &FirstPersonController::look)
            .Field("mouseLook", &FirstPersonController::mouseLook)
            .Field("mouseLookScale", &FirstPersonController::mouseLookScale);
    }

private:
    CharacterController* controller_ = nullptr;
    Vec3 moveDir_{0, 0, 0};
    bool jump_ = false;  // pressed since the last physics step
    bool jumping_ = false;
    bool walking_ = true;
};

}  // namespace engine
