#include "engine/ui/Ui.h"

#include "engine/input/Input.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Layout.h"

namespace engine::Ui {

bool ReceivesPointer(const GameObject& object) {
    if (!object.IsAlive() || !object.ActiveInHierarchy()) return false;
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
        for (const CanvasGroup* group : t->GetGameObject().GetComponents<CanvasGroup>())
            if (group->Enabled() && (!group->interactable || !group->blocksRaycasts)) return false;
    return true;
}

bool IsClickable(const GameObject& object) {
    const Button* button = object.GetComponent<Button>();
    return button && button->Enabled() && button->interactable && ReceivesPointer(object);
}

bool Click(GameObject& object) {
    if (!IsClickable(object)) return false;
    object.GetComponent<Button>()->onClick.Invoke();
    return true;
}

namespace {
EventTrigger* Trigger(GameObject& object) {
    EventTrigger* trigger = object.GetComponent<EventTrigger>();
    return trigger && trigger->Enabled() && ReceivesPointer(object) ? trigger : nullptr;
}
}  // namespace

namespace {
PointerEventData MouseEvent() { return PointerEventData{-1, Input::MousePosition()}; }

template <class F>
bool Deliver(GameObject& object, F&& toHandler) {
    if (!ReceivesPointer(object)) return false;
    bool taken = false;
    std::vector<Ref<Component>> receivers;
    for (const auto& c : object.Components()) receivers.emplace_back(c.get());
    for (auto& ref : receivers) {
        Component* c = ref.Get();
        auto* handler = dynamic_cast<PointerHandler*>(c);
        if (!handler || !c->Enabled() || !object.ActiveInHierarchy()) continue;
        toHandler(*handler);
        taken = true;
    }
    return taken;
}
}  // namespace

bool PointerDown(GameObject& object) { return PointerDown(object, MouseEvent()); }
bool PointerUp(GameObject& object) { return PointerUp(object, MouseEvent()); }

bool PointerDown(GameObject& object, const PointerEventData& event) {
    EventTrigger* trigger = Trigger(object);
    if (trigger) trigger->pointerDown.Invoke();
    bool handled = Deliver(object, [&event](PointerHandler& h) { h.OnPointerDown(event); });
    return trigger != nullptr || handled;
}

bool PointerUp(GameObject& object, const PointerEventData& event) {
    EventTrigger* trigger = Trigger(object);
    if (trigger) trigger->pointerUp.Invoke();
    bool handled = Deliver(object, [&event](PointerHandler& h) { h.OnPointerUp(event); });
    return trigger != nullptr || handled;
}

}  // namespace engine::Ui
