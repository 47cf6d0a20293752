#pragma once
// A screen area that turns a finger (or mouse) drag into a per-frame look distance.
#include "engine/core/Component.h"

#include <cstdint>
#include "engine/scene/Reflect.h"
#include "engine/ui/PointerHandler.h"

class FixedTouchField : public engine::Component, public engine::PointerHandler {
public:
    engine::Vec2 TouchDist{0, 0};   // this frame's drag, screen pixels
    engine::Vec2 PointerOld{0, 0};  // pointer position last frame (or at the press)
    int PointerId = 0;
    bool Pressed = false;

    void OnPointerDown(const engine::PointerEventData& event) override;
    void OnPointerUp(const engine::PointerEventData& event) override;
    void Update() override;
    // The per-frame step of Update, done at most once a frame: a reader that runs before
    // the field's own Update calls it to get this frame's drag, whatever the object order.
    void UpdateTouch();

    static void Reflect(engine::TypeBuilder<FixedTouchField>& t) {
        t.Field("TouchDist", &FixedTouchField::TouchDist)
            .Field("PointerOld", &FixedTouchField::PointerOld)
            .Field("PointerId", &FixedTouchField::PointerId)
            .Field("Pressed", &FixedTouchField::Pressed);
    }

private:
    std::uint64_t updatedFrame_ = ~0ull;
};
