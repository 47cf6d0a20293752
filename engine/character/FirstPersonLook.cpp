/*
 * Accumulates turn and tilt as angles and rebuilds both rotations from those saved by Init, so
 * rounding errors do not pile up in the quaternions.
 */
#include "engine/character/FirstPersonLook.h"

#include <cmath>

namespace engine {

void FirstPersonLook::Init(const Transform& character, const Transform* camera) {
    characterStart_ = character.LocalRotation();
    if (camera) cameraStart_ = camera->LocalRotation();
    turn_ = 0;
    tilt_ = 0;
}

void FirstPersonLook::LookRotation(Transform& character, Transform* camera) {
    turn_ = std::fmod(turn_ + lookAxis.x * xSensitivity, 360.0f);
    tilt_ -= lookAxis.y * ySensitivity;
    // Sorting the limits keeps the clamp valid if they are entered in reverse.
    if (clampVerticalRotation) tilt_ = Math::Clamp(tilt_, std::min(minimumX, maximumX), std::max(minimumX, maximumX));
    character.SetLocalRotation(characterStart_ * Math::AngleAxis(turn_, Math::Up));
    if (camera) camera->SetLocalRotation(cameraStart_ * Math::AngleAxis(tilt_, Math::Right));
}

}  // namespace engine
