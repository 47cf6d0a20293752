#include "engine/ui/Controls.h"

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
    const float before = Value();
    value_ = Constrain(value);
    if (value_ != before) onValueChanged.Invoke(OperationArg(value_));
}

int Dropdown::Constrain(int index) const {
    if (options.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::SetValue(int index) {
    const int before = Value();
    value_ = Constrain(index);
    if (value_ != before) onValueChanged.Invoke(OperationArg(value_));
}

}  // namespace engine
