#pragma once
// A smoothed mouse look for a camera and, optionally, the body that turns with it, on the
// raw "Mouse X" and "Mouse Y" axes.
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"

class MouseLook : public engine::Component {
public:
    engine::Vec2 clampInDegrees{360, 180};
    engine::Vec2 sensitivity{2, 2};
    engine::Vec2 Smoothing{2, 2};
    engine::Vec2 targetDirection{0, 0};
    engine::Vec2 targetCharacterDirection{0, 0};
    engine::Ref<engine::GameObject> characterBody;

    void Start() override;
    void Update() override;

    engine::Vec2 MouseAbsolute() const { return _mouseAbsolute; }

    static void Reflect(engine::TypeBuilder<MouseLook>& t) {
        t.Field("clampInDegrees", &MouseLook::clampInDegrees)
            .Field("sensitivity", &MouseLook::sensitivity)
            .Field("Smoothing", &MouseLook::Smoothing)
            .Field("targetDirection", &MouseLook::targetDirection)
            .Field("targetCharacterDirection", &MouseLook::targetCharacterDirection)
            .Field("characterBody", &MouseLook::characterBody);
    }

private:
    engine::Vec2 _mouseAbsolute{0, 0};
    engine::Vec2 _smoothMouse{0, 0};
};
