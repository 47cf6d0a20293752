#pragma once
// Base of every collider: a shape placed at `center` in the object's frame, scaled with
// the object, solid or a trigger volume. Without a Rigidbody on the object (or above it)
// the collider is static: moving its transform moves it, nothing else does.
#include "engine/core/Component.h"
#include "engine/core/SolidGeometry.h"
#include "engine/scene/Reflect.h"

#include <cstdint>
#include <vector>

namespace engine {

class Rigidbody;

// The shape of a collider in the object's frame before its scale is applied.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vec3 size{1, 1, 1};  // box
    float radius = 0.5f;  // sphere, capsule
    float height = 2;     // capsule, end to end
    int direction = 1;    // capsule axis: 0 X, 1 Y, 2 Z
    const std::vector<Vec3>* vertices = nullptr;  // mesh
    const std::vector<int>* triangles = nullptr;  // mesh, three indices each
    bool convex = false;                          // mesh
};

class Collider : public Component, public SolidGeometry {
public:
    Collider();

    bool isTrigger = false;
    Vec3 center{0, 0, 0};

    virtual ColliderShape Shape() const = 0;

    // The body this collider moves with: the first Rigidbody on this object or above it.
    Rigidbody* AttachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

    // SolidGeometry: the shape as world-space triangles, for the navigation mesh.
    void AppendWorldTriangles(std::vector<glm::vec3>& out) const override;
    bool IsWalkableGeometry() const override;

    // Stable identity of this collider for contact bookkeeping (pointers get reused).
    std::uint64_t Serial() const { return serial_; }

    static void Reflect(TypeBuilder<Collider>& t) {
        t.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
    }

private:
    std::uint64_t serial_;
};

class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};
    ColliderShape Shape() const override;
    static void Reflect(TypeBuilder<BoxCollider>& t) { t.Inherit<Collider>().Field("size", &BoxCollider::size); }
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    ColliderShape Shape() const override;
    static void Reflect(TypeBuilder<SphereCollider>& t) {
        t.Inherit<Collider>().Field("radius", &SphereCollider::radius);
    }
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2;
    int direction = 1;  // 0 X, 1 Y, 2 Z
    ColliderShape Shape() const override;
    static void Reflect(TypeBuilder<CapsuleCollider>& t) {
        t.Inherit<Collider>()
            .Field("radius", &CapsuleCollider::radius)
            .Field("height", &CapsuleCollider::height)
            .Field("direction", &CapsuleCollider::direction);
    }
};

// A triangle mesh. Static meshes collide as they are; on a moving body the mesh stands
// for its convex hull (a simulated body cannot be a hollow triangle soup).
class MeshCollider : public Collider {
public:
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    bool convex = false;
    ColliderShape Shape() const override;
    static void Reflect(TypeBuilder<MeshCollider>& t) {
        t.Inherit<Collider>()
            .Field("vertices", &MeshCollider::vertices)
            .Field("triangles", &MeshCollider::triangles)
            .Field("convex", &MeshCollider::convex);
    }
};

}  // namespace engine
