/*
 * Turns any number of pointers on one element into a single held input button. pointers_ lists the
 * ids pressing it, and the button is set only when that list stops being empty or becomes empty
 * again, so a second finger neither presses again nor releases early. Update drops pointers that
 * vanished without a release, and OnDisable drops them all.
 */
#include "engine/ui/OnScreenButton.h"

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"

#include <algorithm>

namespace engine {

void OnScreenButton::Set(bool down) {
    if (InputSystem* input = GetWorld().GetSystem<InputSystem>()) input->State().SetButton(button, down);
}

void OnScreenButton::OnPointerDown(const PointerEventData& event) {
    if (std::find(pointers_.begin(), pointers_.end(), event.pointerId) != pointers_.end()) return;
    pointers_.push_back(event.pointerId);
    if (pointers_.size() == 1) Set(true);
}

void OnScreenButton::OnPointerUp(const PointerEventData& event) {
    if (!std::erase(pointers_, event.pointerId)) return;
    if (pointers_.empty()) Set(false);
}

void OnScreenButton::Update() {
    // A finger cancelled without a release (the window lost focus) must not hold it.
    const std::size_t before = pointers_.size();
    const Input input = Input::Of(GetWorld());
    std::erase_if(pointers_, [&input](int id) {
        if (id == PointerEventData::MousePointer) return !input.GetMouseButton(0);
        for (int i = 0; i < input.TouchCount(); ++i)
            if (input.GetTouch(i).fingerId == id) return input.GetTouch(i).phase == TouchPhase::Canceled;
        // The finger is no longer among the touches, so it stops holding.
        return true;
    });
    if (before && pointers_.empty()) Set(false);
}

void OnScreenButton::OnDisable() {
    if (pointers_.empty()) return;
    pointers_.clear();
    Set(false);
}

}  // namespace engine
