#pragma once
// Who may receive a click or a pointer press, and delivering them. The UI system's pointer
// handling and the input scripts both come through here, so the rule lives in one place.
#include "engine/core/GameObject.h"
#include "engine/ui/PointerHandler.h"

namespace engine::Ui {

// Active in the hierarchy, and no enabled CanvasGroup on it or above it switches the
// pointer off (not interactable, or not blocking raycasts).
bool ReceivesPointer(const GameObject& object);
// ReceivesPointer, with an enabled, interactable Button.
bool IsClickable(const GameObject& object);
// Has an enabled EventTrigger or PointerHandler (whether or not it receives the pointer now).
bool HandlesPointer(const GameObject& object);

// Fires the Button's onClick if the object is clickable; false when it is not.
bool Click(GameObject& object);
// Fire the EventTrigger's events and the PointerHandlers' hooks if the object has an
// enabled one and receives the pointer; false when not.
// Without event data the press is the mouse's, at the mouse position.
bool PointerDown(GameObject& object);
bool PointerUp(GameObject& object);
bool PointerDown(GameObject& object, const PointerEventData& event);
bool PointerUp(GameObject& object, const PointerEventData& event);

}  // namespace engine::Ui
