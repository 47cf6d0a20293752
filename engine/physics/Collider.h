#pragma once
// Base of every collider: a shape placed at its centre in the object's frame, scaled with the
// object, solid or a trigger volume. Without a Rigidbody on the object (or above it) the
// collider is static: moving its transform moves it, nothing else does.
//
// The shape is set through setters, which tell the physics of the world that the collider
// changed, so the step builds it again then and never has to look at colliders that did not
// change. Scene files and animation curves write the same fields through the registry, which
// tells the physics the same way (RegisterPhysicsTypes).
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

    bool IsTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    const Vec3& Center() const { return center_; }
    void SetCenter(const Vec3& center);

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

    // Tells the world's physics that the shape, centre or trigger flag changed; the setters
    // call it, and so does the registry after writing a field.
    void ShapeChanged();

    static void Reflect(TypeBuilder<Collider>& t) {
        t.Field("isTrigger", &Collider::isTrigger_).Field("center", &Collider::center_);
    }

private:
    bool isTrigger_ = false;
    Vec3 center_{0, 0, 0};
    std::uint64_t serial_;
};

class BoxCollider : public Collider {
public:
    const Vec3& Size() const { return size_; }
    void SetSize(const Vec3& size);
    ColliderShape Shape() const override;
    static void Reflect(TypeBuilder<BoxCollider>& t) { t.Inherit<Collider>().Field("size", &BoxCollider::size_); }

private:
    Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
public:
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    ColliderShape Shape() const override;
    static void Reflect(TypeBuilder<SphereCollider>& t) {
        t.Inherit<Collider>().Field("radius", &SphereCollider::radius_);
    }

private:
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    float Height() const { return height_; }  // end to end
    void SetHeight(float height);
    int Direction() const { return direction_; }  // 0 X, 1 Y, 2 Z
    void SetDirection(int direction);
    ColliderShape Shape() const override;
    static void Reflect(TypeBuilder<CapsuleCollider>& t) {
        t.Inherit<Collider>()
            .Field("radius", &CapsuleCollider::radius_)
            .Field("height", &CapsuleCollider::height_)
            .Field("direction", &CapsuleCollider::direction_);
    }

private:
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

// A triangle mesh. Static meshes collide as they are; on a moving body the mesh stands
// for its convex hull (a simulated body cannot be a hollow triangle soup).
class MeshCollider : public Collider {
public:
    const std::vector<Vec3>& Vertices() const { return vertices_; }
    const std::vector<int>& Triangles() const { return triangles_; }  // three indices each
    void SetMesh(std::vector<Vec3> vertices, std::vector<int> triangles);
    bool Convex() const { return convex_; }
    void SetConvex(bool convex);
    ColliderShape Shape() const override;
    static void Reflect(TypeBuilder<MeshCollider>& t) {
        t.Inherit<Collider>()
            .Field("vertices", &MeshCollider::vertices_)
            .Field("triangles", &MeshCollider::triangles_)
            .Field("convex", &MeshCollider::convex_);
    }

private:
    std::vector<Vec3> vertices_;
    std::vector<int> triangles_;
    bool convex_ = false;
};

}  // namespace engine
