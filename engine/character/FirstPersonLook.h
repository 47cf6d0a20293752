#pragma once
// The look of the first-person controller: a two-component look input turns the body
// about the vertical axis (x times xSensitivity degrees) and tilts the camera
// (y times ySensitivity degrees, upwards for positive y) within the tilt limits. The
// input is whatever the game writes into `lookAxis` for the frame (a touch drag, a mouse
// movement); it is used once, by the controller's LateUpdate.
#include "engine/core/Transform.h"
#include "engine/scene/Reflect.h"

namespace engine {

struct FirstPersonLook {
    Vec2 lookAxis{0, 0};
    float xSensitivity = 2;
    float ySensitivity = 2;
    bool clampVerticalRotation = true;
    float minimumX = -90;  // tilt limits in degrees; negative looks up
    float maximumX = 90;

    // Takes the body's and the camera's current local rotations as the starting point.
    void Init(const Transform& character, const Transform* camera);
    // Applies this frame's lookAxis.
    void LookRotation(Transform& character, Transform* camera);
    float Tilt() const { return tilt_; }

    static void Reflect(Fields<FirstPersonLook>& f) {
        f.Field("lookAxis", &FirstPersonLook::lookAxis)
            .Field("xSensitivity", &FirstPersonLook::xSensitivity)
            .Field("ySensitivity", &FirstPersonLook::ySensitivity)
            .Field("clampVerticalRotation", &FirstPersonLook::clampVerticalRotation)
            .Field("minimumX", &FirstPersonLook::minimumX)
            .Field("maximumX", &FirstPersonLook::maximumX);
    }

private:
    Quat characterStart_{1, 0, 0, 0};
    Quat cameraStart_{1, 0, 0, 0};
    float turn_ = 0;  // degrees about the vertical axis since Init
    float tilt_ = 0;  // degrees about the camera's right axis since Init
};

}  // namespace engine
