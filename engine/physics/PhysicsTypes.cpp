#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void RegisterPhysicsTypes() {
    auto& r = Registry::Get();
    r.Register<Collider>("Collider");  // abstract: lends its fields to the shapes
    r.Register<BoxCollider>("BoxCollider");
    r.Register<SphereCollider>("SphereCollider");
    r.Register<CapsuleCollider>("CapsuleCollider");
    r.Register<MeshCollider>("MeshCollider");
    r.Register<CharacterController>("CharacterController");
    r.Register<Rigidbody>("Rigidbody");
}

}  // namespace engine
