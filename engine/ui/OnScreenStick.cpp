/*
 * Maps one pointer's offset from the element's centre to two input axes and the knob's position. A
 * press finds the element's rectangle in the UI layout and claims the stick; Update then polls
 * that pointer and passes its position to Drive. Release, reached from a pointer up, a lost touch
 * or disabling, clears the axes and recentres the knob.
 */
#include "engine/ui/OnScreenStick.h"

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace engine {

InputState* OnScreenStick::State() const {
    InputSystem* input = GetWorld().GetSystem<InputSystem>();
    return input ? &input->State() : nullptr;
}

void OnScreenStick::OnPointerDown(const PointerEventData& event) {
    if (held_) return;  // the first finger keeps the pad
    const UiSystem* ui = UiSystem::Of(GetWorld());
    std::vector<UiElement> own;  // without a UI system there is no shared layout
    const std::vector<UiElement>& layout = ui ? ui->Layout() : (own = UiLayout::Build(GetWorld(), {1920, 1080}));
    bool found = false;
    for (const UiElement& e : layout)
        if (e.object == &GetGameObject()) {
            // Kept for the whole press, so a layout change meanwhile does not shift the centre
            // under the finger.
            rect_ = e.rect;
            found = true;
            break;
        }
    if (!found) return;
    held_ = true;
    pointerId_ = event.pointerId;
    Drive(event.position);
}

void OnScreenStick::OnPointerUp(const PointerEventData& event) {
    if (held_ && event.pointerId == pointerId_) Release();
}

void OnScreenStick::Update() {
    if (!held_) return;
    // Follow the finger that pressed (by its id, not its place in the list); a finger that
    // is gone without a release (cancelled) lets go.
    const Input input = Input::Of(GetWorld());
    if (pointerId_ == PointerEventData::MousePointer) {
        Drive(input.MousePosition());
        return;
    }
    for (int i = 0; i < input.TouchCount(); ++i) {
        const Touch t = input.GetTouch(i);
        if (t.fingerId != pointerId_) continue;
        if (t.phase == TouchPhase::Canceled) break;
        Drive(t.position);
        return;
    }
    Release();
}

void OnScreenStick::OnDisable() {
    // Guarded so that disabling an idle stick does not clear axes it was not driving.
    if (held_) Release();
}

void OnScreenStick::Drive(Vec2 pointer) {
    const Vec2 half = rect_.Size() * 0.5f;
    // A flat rectangle would give a zero divisor below; the axes then keep what they had.
    if (half.x <= 0 || half.y <= 0) return;
    // Dividing by the shorter half makes the reach a circle: in a 200 by 100 rectangle, 25 to the
    // right gives 0.5, while 100 gives 2 and is cut to length 1.
    Vec2 v = (pointer - rect_.Center()) / std::min(half.x, half.y);
    if (glm::length(v) > 1) v = glm::normalize(v);
    value_ = v;
    if (InputState* s = State()) {
        s->SetAxis(horizontalAxis, v.x);
        s->SetAxis(verticalAxis, v.y);
    }
    if (GameObject* k = knob.Get())
        if (auto* rt = k->GetComponent<RectTransform>()) rt->anchoredPosition = v * knobTravel;
}

void OnScreenStick::Release() {
    held_ = false;
    value_ = {0, 0};
    if (InputState* s = State()) {
        s->ClearAxis(horizontalAxis);
        s->ClearAxis(verticalAxis);
    }
    if (GameObject* k = knob.Get())
        if (auto* rt = k->GetComponent<RectTransform>()) rt->anchoredPosition = {0, 0};
}

}  // namespace engine
