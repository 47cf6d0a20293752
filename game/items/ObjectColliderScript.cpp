/*
 * Turns one kinematic body over to the simulation when touched, and never turns it back.
 */
#include "game/items/ObjectColliderScript.h"

#include "engine/physics/Collider.h"

void ObjectColliderScript::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    engine::Rigidbody* body = rb.Get();
    if (body && body->detectCollisions) body->isKinematic = false;
}
