#pragma once
// Components that take pointer presses on their own object themselves (touch fields and
// the like) derive from this as well as from Component; Ui::PointerDown / PointerUp reach
// them along with the object's EventTrigger.
#include "engine/math/Math.h"

namespace engine {

struct PointerEventData {
    int pointerId = -1;      // -1 for the mouse; a touch's finger id otherwise
    Vec2 position{0, 0};     // pixels, origin bottom-left
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData& event) {}
    virtual void OnPointerUp(const PointerEventData& event) {}
};

}  // namespace engine
