#pragma once
// Components that take pointer presses on their own object themselves (touch fields and
// the like) derive from this as well as from Component; Ui::PointerDown / PointerUp reach
// them along with the object's EventTrigger.
#include "engine/math/Math.h"

namespace engine {

// What a pointer event says: which pointer (a touch's finger id, or -1 for the mouse) and
// where it is (pixels, origin bottom left).
struct PointerEventData {
    static constexpr int MousePointer = -1;
    int pointerId = MousePointer;
    Vec2 position{0, 0};
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData& event) {}
    virtual void OnPointerUp(const PointerEventData& event) {}
};

}  // namespace engine
