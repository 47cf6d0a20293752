#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
// Scene loads and animation curves write a collider's fields through the registry, past its
// setters; after each such write the collider tells the physics, as a setter would.
template <class T>
TypeInfo& ReportsShapeChanges(TypeInfo& info) {
    for (FieldInfo& f : info.fields)
        f.read = [read = std::move(f.read)](void* self, const Json& j, ReadContext& r) {
            read(self, j, r);
            static_cast<T*>(self)->ShapeChanged();
        };
    return info;
}
}  // namespace

void RegisterPhysicsTypes() {
    auto& r = Registry::Get();
    if (r.Find(typeid(Collider))) return;  // once: the wrapped readers must not be wrapped again
    r.Register<Collider>("Collider");  // abstract: lends its fields to the shapes
    ReportsShapeChanges<BoxCollider>(r.Register<BoxCollider>("BoxCollider"));
    ReportsShapeChanges<SphereCollider>(r.Register<SphereCollider>("SphereCollider"));
    ReportsShapeChanges<CapsuleCollider>(r.Register<CapsuleCollider>("CapsuleCollider"));
    ReportsShapeChanges<MeshCollider>(r.Register<MeshCollider>("MeshCollider"));
    ReportsShapeChanges<CharacterController>(r.Register<CharacterController>("CharacterController"));
    r.Register<Rigidbody>("Rigidbody");
}

}  // namespace engine
