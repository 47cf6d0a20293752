/*
 * Sums smoothed mouse movement into absolute angles and, each frame, rebuilds the rotation from
 * them on top of the orientation Start captured; yaw goes to characterBody when there is one.
 */
#include "game/player/MouseLook.h"

#include "engine/input/Input.h"

using namespace engine;

// Overwrites any configured targetDirection; the roll is dropped.
void MouseLook::Start() {
    const Vec3 own = Math::EulerAngles(GetTransform().LocalRotation());
    targetDirection = {own.x, own.y};
    if (characterBody) {
        const Vec3 body = Math::EulerAngles(characterBody->GetTransform().LocalRotation());
        targetCharacterDirection = {body.x, body.y};
    }
}

void MouseLook::Update() {
    const Quat targetOrientation = Math::Euler(targetDirection.x, targetDirection.y, 0);
    const Quat targetCharacterOrientation = Math::Euler(targetCharacterDirection.x, targetCharacterDirection.y, 0);

    const Input input = Input::Of(GetWorld());
    Vec2 mouseDelta(input.GetAxisRaw("Mouse X"), input.GetAxisRaw("Mouse Y"));
    // With sensitivity and Smoothing at 2, a single movement of 1 becomes 4 and is paid out as 2,
    // 1, 0.5 and so on, about 4 in total.
    mouseDelta *= sensitivity * Smoothing;
    // 1/Smoothing of the way from the old change to the new one, per axis.
    _smoothMouse.x = Math::Lerp(_smoothMouse.x, mouseDelta.x, Smoothing.x != 0 ? 1.0f / Smoothing.x : 1.0f);
    _smoothMouse.y = Math::Lerp(_smoothMouse.y, mouseDelta.y, Smoothing.y != 0 ? 1.0f / Smoothing.y : 1.0f);
    _mouseAbsolute += _smoothMouse;

    // A limit of 90 allows 45 degrees either way; 360 or more leaves yaw unbounded.
    if (clampInDegrees.x < 360) _mouseAbsolute.x = Math::Clamp(_mouseAbsolute.x, -clampInDegrees.x * 0.5f, clampInDegrees.x * 0.5f);

    Transform& t = GetTransform();
    t.SetLocalRotation(Math::AngleAxis(-_mouseAbsolute.y, targetOrientation * Math::Right));
    // Clamped after use: a frame that overshoots shows the overshoot once.
    if (clampInDegrees.y < 360) _mouseAbsolute.y = Math::Clamp(_mouseAbsolute.y, -clampInDegrees.y * 0.5f, clampInDegrees.y * 0.5f);
    // Must follow the pitch, whose axis is already turned by targetOrientation.
    t.SetLocalRotation(t.LocalRotation() * targetOrientation);

    if (GameObject* body = characterBody.Get()) {
        Transform& b = body->GetTransform();
        const Quat yRotation = Math::AngleAxis(_mouseAbsolute.x, b.Up());
        b.SetLocalRotation(yRotation * targetCharacterOrientation);
    } else {
        // World up in local axes, taken after the pitch is set, keeps the turn level.
        const Quat yRotation = Math::AngleAxis(_mouseAbsolute.x, t.InverseTransformDirection(Math::Up));
        t.SetLocalRotation(t.LocalRotation() * yRotation);
    }
}
