/*
 * Decides whether an object may take a click or a pointer press and then runs whatever should
 * answer it. Click passes through IsClickable to the Button's onClick, while PointerDown and
 * PointerUp end in Deliver, which tests ReceivesPointer and HandlesPointer before it calls a
 * receiver. Nothing is remembered between calls, so an answer holds for the scene as it stands at
 * that moment.
 */
#include "engine/ui/Ui.h"

#include "engine/input/Input.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Layout.h"

namespace engine::Ui {

bool ReceivesPointer(const GameObject& object) {
    if (!object.IsAlive() || !object.ActiveInHierarchy()) return false;
    // The walk starts at the object itself, so its own groups count too. A single blocking group
    // is enough: a group lower down cannot switch the pointer back on.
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

bool HandlesPointer(const GameObject& object) {
    for (const auto& c : object.Components()) {
        if (!c->IsAlive() || !c->Enabled()) continue;
        if (dynamic_cast<const EventTrigger*>(c.get()) || dynamic_cast<const PointerHandler*>(c.get())) return true;
    }
    return false;
}

namespace {
// Every receiver on the object, gathered first: an event may add or remove components.
template <class OnTrigger, class OnHandler>
bool Deliver(GameObject& object, OnTrigger&& onTrigger, OnHandler&& onHandler) {
    if (!ReceivesPointer(object) || !HandlesPointer(object)) return false;
    std::vector<Ref<Component>> receivers;
    for (const auto& c : object.Components())
        if (c->IsAlive() && c->Enabled()) receivers.emplace_back(c.get());
    for (const Ref<Component>& r : receivers) {
        Component* c = r.Get();
        // A receiver called earlier may have removed or disabled this one, so its state is read
        // again. Components added by an event are not in the list and miss this event.
        if (!c || !c->Enabled()) continue;
        if (auto* trigger = dynamic_cast<EventTrigger*>(c)) onTrigger(*trigger);
        else if (auto* handler = dynamic_cast<PointerHandler*>(c)) onHandler(*handler);
    }
    // True means the object qualified when delivery began, even if its receivers dropped out on
    // the way.
    return true;
}
}  // namespace

namespace {
PointerEventData MouseEvent(const GameObject& object) {
    return {PointerEventData::MousePointer, Input::Of(object.GetWorld()).MousePosition()};
}
}  // namespace

bool PointerDown(GameObject& object) { return PointerDown(object, MouseEvent(object)); }
bool PointerUp(GameObject& object) { return PointerUp(object, MouseEvent(object)); }

bool PointerDown(GameObject& object, const PointerEventData& event) {
    return Deliver(
        object, [](EventTrigger& t) { t.pointerDown.Invoke(); }, [&](PointerHandler& h) { h.OnPointerDown(event); });
}

bool PointerUp(GameObject& object, const PointerEventData& event) {
    return Deliver(
        object, [](EventTrigger& t) { t.pointerUp.Invoke(); }, [&](PointerHandler& h) { h.OnPointerUp(event); });
}

}  // namespace engine::Ui
