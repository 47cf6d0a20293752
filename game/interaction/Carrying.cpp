// The probe's hand: picking up what it rests on and dropping what is carried.
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/interaction/DetectObjectThroughRayCast.h"
#include "game/interaction/ProbeUi.h"

using engine::GameObject;

using namespace probe_ui;

void DetectObjectThroughRayCast::PickObjectFunction() {
    // One object at a time. The probe hides the pick button while carrying, but only in a
    // frame whose ray hits something: looking at the sky would leave it offered.
    if (beingCarried) return;
    FindCardAnimator();
    Play(PickUpSound);
    engine::Collider* collider = hitCollider_.Get();
    GameObject* anchor = PickObjectLocation.Get();
    // A press whose target went away since the probe saw it (or one without the anchor to
    // hold it) takes nothing.
    if (!collider || !anchor) return;
    GameObject& item = collider->GetGameObject();
    hand_ = &item;
    engine::Rigidbody* body = item.GetComponent<engine::Rigidbody>();
    if (body) body->detectCollisions = false;
    engine::Transform& held = item.GetTransform();
    const engine::Transform& at = anchor->GetTransform();
    held.SetPositionAndRotation(at.Position(), at.Rotation());
    held.SetParent(&anchor->GetTransform(), true);
    if (body) body->isKinematic = true;
    ObjectInHandCheck = false;
    beingCarried = true;
    Show(PickButton, false);
    Show(DropButton, true);
    Write(ObjectName, item.Name());
    if (ValueCheck == ItemCode("Drink")) Show(DrinkButton, true);
    if (ValueCheck == ItemCode("Pistol")) Show(FireButton, true);
}

void DetectObjectThroughRayCast::DropObjectFunction() {
    Play(PickUpSound);
    ValueCheck = 0;
    // Only what is carried moves: with an empty hand, `hand_` is merely what was last probed.
    GameObject* item = beingCarried ? hand_.Get() : nullptr;
    if (item) {
        if (auto* body = item->GetComponent<engine::Rigidbody>()) {
            body->detectCollisions = true;
            body->isKinematic = false;
            // No throw: it falls from rest.
            body->velocity = {0, 0, 0};
            body->angularVelocity = {0, 0, 0};
        }
        item->GetTransform().SetParent(nullptr, true);
    }
    beingCarried = false;
    if (item && ObjectDropPosition) item->GetTransform().SetPosition(ObjectDropPosition->GetTransform().Position());
    ObjectInHandCheck = true;
    Write(ObjectName, "");
    Show(FireButton, false);
    Show(DrinkButton, false);
}
