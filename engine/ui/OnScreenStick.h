#pragma once
// A movement pad drawn on the screen: while a finger (or the mouse) holds it, the offset of
// the pointer from the pad's centre, over half the pad's size and at most 1 in length,
// drives two input axes ("Horizontal" and "Vertical" by default) through
// InputState::SetAxis, so whatever reads those axes walks. Letting go, disabling the pad
// or losing the pointer gives the axes back to the keys. `knob`, when set, is a child
// whose anchored position follows the offset (by up to `knobTravel` reference pixels).
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiLayout.h"

#include <string>

namespace engine {

class InputState;

class OnScreenStick : public Component, public PointerHandler {
public:
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    Ref<GameObject> knob;
    float knobTravel = 60;  // reference pixels

    bool Held() const { return held_; }
    Vec2 Value() const { return value_; }

    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void Update() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<OnScreenStick>& t) {
        t.Field("horizontalAxis", &OnScreenStick::horizontalAxis)
            .Field("verticalAxis", &OnScreenStick::verticalAxis)
            .Field("knob", &OnScreenStick::knob)
            .Field("knobTravel", &OnScreenStick::knobTravel);
    }

private:
    void Drive(Vec2 pointer);
    void Release();
    InputState* State() const;

    bool held_ = false;
    int pointerId_ = PointerEventData::MousePointer;
    UiRect rect_{};  // the pad on screen at the press
    Vec2 value_{0, 0};
};

}  // namespace engine
