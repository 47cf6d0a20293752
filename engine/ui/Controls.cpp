/*
 * Keeps slider and dropdown values inside their limits and their visuals in step. The raw value_
 * may come straight from a scene, so reads pass through Constrain. SetValue stores, refreshes the
 * visuals and then notifies, so a listener finds them up to date.
 */
#include "engine/ui/Controls.h"

#include "engine/ui/Graphics.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Slider::Constrain(float value) const {
    // A range written the wrong way round still constrains.
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    return std::clamp(wholeNumbers ? std::round(value) : value, lo, hi);
}

void Slider::SetValue(float value) {
    // Compared as constrained values: on a 0..1 slider at 1, SetValue(5) stays at 1 and notifies
    // nobody.
    const float before = Value();
    value_ = Constrain(value);
    UpdateVisuals();
    if (value_ != before) onValueChanged.Invoke(OperationArg(value_));
}

float Slider::NormalizedValue() const {
    // Avoids dividing by zero. A reversed range still works: from 10 to 0, value 2.5 gives -7.5 /
    // -10 = 0.75.
    if (maxValue == minValue) return 0;
    return std::clamp((Value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        fill->anchorMin.x = 0;
        fill->anchorMax.x = t;
    }
    if (RectTransform* handle = handleRect.Get()) {
        handle->anchorMin.x = t;
        handle->anchorMax.x = t;
    }
}

int Dropdown::Constrain(int index) const {
    if (options.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::SetValue(int index) {
    const int before = Value();
    value_ = Constrain(index);
    UpdateCaption();
    if (value_ != before) onValueChanged.Invoke(OperationArg(value_));
}

void Dropdown::UpdateCaption() {
    Text* caption = captionText.Get();
    if (caption && !options.empty()) caption->text = options[static_cast<std::size_t>(Value())];
}

}  // namespace engine
