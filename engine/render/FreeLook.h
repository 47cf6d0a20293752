#pragma once
// A simple flying camera for looking round a scene: WASD (Shift to hurry, Space/LeftControl
// up and down) and mouse look while the mouse is captured (click in the window; Escape lets
// go). Headless runs look with the scripted Mouse X / Mouse Y axes.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace engine {

class FreeLook : public Component {
public:
    float moveSpeed = 2;      // units per second
    float lookSpeed = 2;      // degrees per unit of Mouse X / Mouse Y
    float fastFactor = 3;     // with LeftShift held
    bool flying = false;      // false keeps the height (walking), true moves along the view

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    static void Reflect(TypeBuilder<FreeLook>& t) {
        t.Field("moveSpeed", &FreeLook::moveSpeed)
            .Field("lookSpeed", &FreeLook::lookSpeed)
            .Field("fastFactor", &FreeLook::fastFactor)
            .Field("flying", &FreeLook::flying);
    }

private:
    float yaw_ = 0;
    float pitch_ = 0;
};

}  // namespace engine
