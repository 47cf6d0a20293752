#include "engine/ui/Ui.h"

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

bool PointerDown(GameObject& object) {
    EventTrigger* trigger = Trigger(object);
    if (trigger) trigger->pointerDown.Invoke();
    return trigger != nullptr;
}

bool PointerUp(GameObject& object) {
    EventTrigger* trigger = Trigger(object);
    if (trigger) trigger->pointerUp.Invoke();
    return trigger != nullptr;
}

}  // namespace engine::Ui
