/*
 * Splits player control over three callbacks: Update latches the jump press, FixedUpdate turns
 * input into a velocity for the CharacterController, and LateUpdate applies the look. The velocity
 * in `moveDir_` persists between physics steps, which is how falling speed builds up.
 */
#include "engine/character/FirstPersonController.h"

#include "engine/core/Time.h"
#include "engine/input/Cursor.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"

namespace engine {

void FirstPersonController::OnEnable() {
    if (mouseLook) Cursor::SetLookWanted(true);
}

void FirstPersonController::OnDisable() {
    if (mouseLook) Cursor::SetLookWanted(false);
}

void FirstPersonController::Start() {
    controller_ = GetComponent<CharacterController>();
    look.Init(GetTransform(), camera ? &camera->GetTransform() : nullptr);
}

void FirstPersonController::Update() {
    // A press is reported for a single frame, which may have no physics step, so it is held until
    // FixedUpdate consumes it.
    if (!jump_ && Input::Of(GetWorld()).GetButtonDown("Jump")) jump_ = true;
}

void FirstPersonController::LateUpdate() {
    // The mouse adds to whatever the game wrote for this frame (a touch drag) without
    // leaving its value behind in lookAxis for the next frame.
    const Vec2 written = look.lookAxis;
    const Input input = Input::Of(GetWorld());
    if (mouseLook && Cursor::Locked())
        look.lookAxis += Vec2(input.GetAxis("Mouse X"), input.GetAxis("Mouse Y")) * mouseLookScale;
    look.LookRotation(GetTransform(), camera ? &camera->GetTransform() : nullptr);
    look.lookAxis = written;
}

void FirstPersonController::FixedUpdate() {
    CharacterController* cc = controller_ && controller_->IsAlive() ? controller_ : GetComponent<CharacterController>();
    controller_ = cc;
    if (!cc) return;
    const Input input = Input::Of(GetWorld());
    Vec2 in(input.GetAxis("Horizontal"), input.GetAxis("Vertical"));
    // Caps diagonals, where (1, 1) would be 1.41 times too fast, but leaves a half-pushed stick at
    // half speed.
    if (glm::length(in) > 1) in = glm::normalize(in);
    walking_ = !input.GetKey(Key::LeftShift);
    const float speed = walking_ ? walkSpeed : runSpeed;
    const float dt = Time().deltaTime;

    Transform& t = GetTransform();
    Vec3 desired = t.Forward() * in.y + t.Right() * in.x;
    desired.y = 0;
    // Along the ground below, so walking down a slope does not launch the player.
    RaycastHit ground;
    const Vec3 feet = t.Position() + t.Rotation() * cc->Center();
    if (Physics::Raycast(*this, feet, -Math::Up, ground, cc->Height() / 2 + cc->stepOffset + cc->skinWidth,
                         Layers::DefaultRaycastMask, QueryTriggerInteraction::Ignore) &&
        ground.gameObject != &GetGameObject())
        desired -= ground.normal * glm::dot(desired, ground.normal);
    // Projection shortens the vector; this restores the input's length, so speed is measured along
    // the slope.
    desired = Math::Normalized(desired) * glm::length(Vec2(in));

    moveDir_.x = desired.x * speed;
    moveDir_.z = desired.z * speed;
    if (cc->IsGrounded()) {
        // Replaces any built-up falling speed with a steady push that keeps contact with the
        // ground.
        moveDir_.y = -stickToGroundForce;
        if (jump_) {
            moveDir_.y = jumpSpeed;
            jumping_ = true;
        } else {
            jumping_ = false;
        }
    } else {
        moveDir_ += Physics::Gravity(*this) * gravityMultiplier * dt;
    }
    // Cleared even in the air, so such a press is dropped instead of firing on landing.
    jump_ = false;
    CollisionFlags flags = cc->Move(moveDir_ * dt);
    // Without this the player would hang under a ceiling until gravity used up the upward speed.
    if ((flags & CollisionAbove) && moveDir_.y > 0) moveDir_.y = 0;
}

}  // namespace engine
