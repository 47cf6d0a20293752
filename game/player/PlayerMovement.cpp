#include "game/player/PlayerMovement.h"

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

void PlayerMovement::Start() {
    // Only the code below turns the body, and it brings its own gravity.
    if (auto* rb = GetComponent<Rigidbody>()) {
        rb->freezeRotation = true;
        rb->useGravity = false;
    }
}

void PlayerMovement::Update() {
    // Never cleared here: a press between two physics steps waits for the next one.
    if (Input::Of(GetWorld()).GetButtonDown("Jump")) jump = true;
}

void PlayerMovement::FixedUpdate() {
    auto* rb = GetComponent<Rigidbody>();
    GameObject* look = LookTransform.Get();
    if (!rb || !look) return;
    Transform& body = GetTransform();
    const Vec3 down = Math::Normalized(Gravity);

    const bool grounded = Physics::Raycast(*this, body.Position(), down, GroundHeight);

    const Quat upright = Math::LookRotation(glm::cross(Gravity, body.Right()), -Gravity);
    body.SetRotation(Math::Nlerp(body.Rotation(), upright, RotationRate));

    const Vec3 up = body.Up();
    const Transform& view = look->GetTransform();
    const Vec3 forward = Math::Normalized(glm::cross(up, -view.Right()));
    const Vec3 right = Math::Normalized(glm::cross(up, view.Forward()));

    const Input input = Input::Of(GetWorld());
    const Vec3 wanted = (forward * input.GetAxis("Vertical") + right * input.GetAxis("Horizontal")) * Velocity;
    const Vec3 currentLocal = body.InverseTransformDirection(rb->velocity);
    Vec3 change = body.InverseTransformDirection(wanted) - currentLocal;
    // The whole change counts against the limit, its vertical part too.
    const float limit = grounded ? GroundControl : AirControl;
    if (glm::length(change) > limit) change = Math::Normalized(change) * limit;
    change.y = jump && grounded ? JumpVelocity - currentLocal.y : 0.0f;

    rb->AddForce(body.TransformDirection(change), ForceMode::VelocityChange);
    rb->AddForce(Gravity * rb->mass, ForceMode::Force);
    jump = false;
}
