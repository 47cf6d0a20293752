#pragma once
// An object the player's body knocks down: it rests kinematic (held where the scene put it,
// overhanging its shelf) until a collider tagged "Player" enters this component's trigger
// volume, and then falls under physics. The volume may be an object of its own beside the
// shelf, so that it reaches into the doorway without making the object's own landing volume
// larger. A body being carried (its collision detection off) is left in the hand.
#include "engine/core/Component.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Reflect.h"

class ObjectColliderScript : public engine::Component {
public:
    engine::Ref<engine::Rigidbody> rb;  // released when the player touches the volume

    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<ObjectColliderScript>& t) { t.Field("rb", &ObjectColliderScript::rb); }
};
