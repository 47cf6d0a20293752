#pragma once
// A screen button that holds a named input button ("Jump" by default) for as long as a
// finger or the mouse presses it, through InputState::SetButton, so code reading
// Input::Of(world).GetButton / GetButtonDown sees it like the key. A tap inside one frame still
// counts as one press. Disabling it lets go.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/PointerHandler.h"

#include <string>
#include <vector>

namespace engine {

class OnScreenButton : public Component, public PointerHandler {
public:
    std::string button = "Jump";

    bool Held() const { return !pointers_.empty(); }

    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void Update() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<OnScreenButton>& t) { t.Field("button", &OnScreenButton::button); }

private:
    void Set(bool down);
    std::vector<int> pointers_;  // the pointers holding it down
};

}  // namespace engine
