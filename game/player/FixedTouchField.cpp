#include "game/player/FixedTouchField.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"

using engine::Input;

void FixedTouchField::OnPointerDown(const engine::PointerEventData& event) {
    Pressed = true;
    PointerId = event.pointerId;
    PointerOld = event.position;
}

void FixedTouchField::OnPointerUp(const engine::PointerEventData&) { Pressed = false; }

void FixedTouchField::Update() { UpdateTouch(); }

void FixedTouchField::UpdateTouch() {
    if (updatedFrame_ == Time().frameCount) return;
    updatedFrame_ = Time().frameCount;
    if (!Pressed) {
        TouchDist = {0, 0};
        return;
    }
    // The press's pointer id is used as an index into this frame's touch list, as the
    // field always has; anything else follows the mouse.
    const Input input = Input::Of(GetWorld());
    engine::Vec2 p = PointerId >= 0 && PointerId < input.TouchCount() ? input.GetTouch(PointerId).position
                                                                      : input.MousePosition();
    TouchDist = p - PointerOld;
    PointerOld = p;
}
