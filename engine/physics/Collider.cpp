/*
 * Describes each collider as an unscaled ColliderShape and can turn that shape into world-space
 * triangles, with the object's scale applied on the way. Changes made through the setters end in
 * ShapeChanged, which passes them to the world's physics while the component is alive. Enabling or
 * disabling a collider refreshes its whole object instead, because the colliders of one object are
 * built together.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeRules.h"

#include <glm/gtc/matrix_transform.hpp>
#include <cmath>

namespace engine {

namespace {
std::uint64_t NextSerial() {
    static std::uint64_t next = 1;  // scenes live on the main thread
    return next++;
}

void AddTriangle(std::vector<glm::vec3>& out, const Mat4& m, const Vec3& a, const Vec3& b, const Vec3& c) {
    out.push_back(Vec3(m * Vec4(a, 1)));
    out.push_back(Vec3(m * Vec4(b, 1)));
    out.push_back(Vec3(m * Vec4(c, 1)));
}

// A quad a-b-c-d, counter-clockwise seen from outside.
void AddQuad(std::vector<glm::vec3>& out, const Mat4& m, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    AddTriangle(out, m, a, b, c);
    AddTriangle(out, m, a, c, d);
}

// A capsule along Y (a sphere when half == 0) of radius r, cylinder half-length half,
// as bands between rings running from the top pole to the bottom one.
void AddRound(std::vector<glm::vec3>& out, const Mat4& m, float r, float half) {
    constexpr int rings = 6;  // per hemisphere
    constexpr int segments = 16;
    constexpr float pi = 3.14159265f;
    std::vector<Vec2> profile;  // (ring radius, height)
    for (int k = 0; k <= rings; ++k) {
        float phi = pi / 2 * static_cast<float>(k) / rings;
        profile.push_back({r * std::sin(phi), half + r * std::cos(phi)});
    }
    // A sphere's two hemispheres share the equator, so its second half starts at ring 1: 7 + 6 =
    // 13 rows. A capsule keeps both equators, 14 rows, and the band between them is the cylinder.
    for (int k = half > 0 ? 0 : 1; k <= rings; ++k) {
        float phi = pi / 2 + pi / 2 * static_cast<float>(k) / rings;
        profile.push_back({r * std::sin(phi), -half + r * std::cos(phi)});
    }
    auto at = [&](std::size_t row, int seg) {
        // The modulo makes segment 16 reuse the angle of segment 0, so the seam closes on
        // identical points.
        float theta = 2 * pi * static_cast<float>(seg % segments) / segments;
        return Vec3(profile[row].x * std::cos(theta), profile[row].y, profile[row].x * std::sin(theta));
    };
    for (std::size_t row = 0; row + 1 < profile.size(); ++row)
        for (int seg = 0; seg < segments; ++seg) {
            Vec3 a = at(row, seg), b = at(row, seg + 1), c = at(row + 1, seg + 1), d = at(row + 1, seg);
            // At a pole the ring shrinks to a point and one triangle of the quad has no area, so
            // it is skipped. The tolerance is there because the float sine of pi is not exactly
            // zero.
            if (profile[row].x > 1e-6f) AddTriangle(out, m, a, b, c);
            if (profile[row + 1].x > 1e-6f) AddTriangle(out, m, a, c, d);
        }
}

// Sets a shape value and tells the physics when it really changed.
template <class T>
void Assign(Collider& c, T& field, T value) {
    // Writing the same value again costs no rebuild, so callers may set it every frame.
    if (field == value) return;
    field = std::move(value);
    c.ShapeChanged();
}
}  // namespace

Collider::Collider() : serial_(NextSerial()) {}

void Collider::SetIsTrigger(bool trigger) { Assign(*this, isTrigger_, trigger); }
void Collider::SetCenter(const Vec3& center) { Assign(*this, center_, center); }

void Collider::ShapeChanged() {
    // A collider that is not awake yet is built as it is when it wakes.
    if (!IsAlive()) return;
    if (auto* physics = GetWorld().GetSystem<PhysicsSystem>()) physics->ColliderChanged(*this);
}

// Starts at the collider's own object. An inactive body does not end the search: with a disabled
// one here and an enabled one two levels up, the upper one is returned.
Rigidbody* Collider::AttachedRigidbody() const {
    for (const Transform* t = &GetTransform(); t; t = t->Parent()) {
        Rigidbody* rb = t->GetGameObject().GetComponent<Rigidbody>();
        if (rb && rb->IsActiveAndEnabled()) return rb;
    }
    return nullptr;
}

void Collider::OnEnable() { PhysicsSystem::Of(GetWorld()).Refresh(GetGameObject()); }

void Collider::OnDisable() { PhysicsSystem::Of(GetWorld()).Refresh(GetGameObject()); }

// Simulated bodies can move away at any step, so their colliders do not count; kinematic ones do.
bool Collider::IsWalkableGeometry() const {
    if (!IsAlive() || !IsActiveAndEnabled() || isTrigger_) return false;
    Rigidbody* rb = AttachedRigidbody();
    return !rb || rb->isKinematic;
}

void Collider::AppendWorldTriangles(std::vector<glm::vec3>& out) const {
    const Transform& t = GetTransform();
    const Vec3 scale = t.LossyScale();
    // Rotation and position of the object, the centre offset scaled with it.
    const Mat4 frame = glm::translate(Mat4(1), t.Position()) * glm::mat4_cast(t.Rotation()) *
                       glm::translate(Mat4(1), center_ * scale);
    ColliderShape s = Shape();
    switch (s.kind) {
    case ColliderShape::Kind::Box: {
        // The half extents already include the scale, which is why the frame holds only rotation
        // and translation.
        const Vec3 h = ShapeRules::ScaledBoxHalfExtents(s.size, scale);
        Vec3 p[8];
        // The bits of i choose the signs of x, y and z: corner 5 (binary 101) is +x, -y, +z.
        for (int i = 0; i < 8; ++i) p[i] = Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        AddQuad(out, frame, p[0], p[4], p[6], p[2]);  // -x
        AddQuad(out, frame, p[1], p[3], p[7], p[5]);  // +x
        AddQuad(out, frame, p[0], p[1], p[5], p[4]);  // -y
        AddQuad(out, frame, p[2], p[6], p[7], p[3]);  // +y
        AddQuad(out, frame, p[0], p[2], p[3], p[1]);  // -z
        AddQuad(out, frame, p[4], p[5], p[7], p[6]);  // +z
        break;
    }
    case ColliderShape::Kind::Sphere:
        AddRound(out, frame, ShapeRules::ScaledSphereRadius(s.radius, scale), 0);
        break;
    case ColliderShape::Kind::Capsule: {
        const ShapeRules::Capsule c = ShapeRules::ScaledCapsule(s.radius, s.height, s.direction, scale);
        Mat4 along = frame;
        // AddRound builds along Y, so the other two axes need a quarter turn. The capsule is
        // symmetric, so which end points forward does not matter.
        if (c.axis == 0) along = frame * glm::mat4_cast(Math::AngleAxis(-90, Math::Forward));
        if (c.axis == 2) along = frame * glm::mat4_cast(Math::AngleAxis(90, Math::Right));
        AddRound(out, along, c.radius, c.cylinder / 2);
        break;
    }
    case ColliderShape::Kind::Mesh: {
        // Mesh vertices are unscaled, so the scale goes in here. It stands to the right of the
        // centre offset, which was scaled already and must not be scaled twice.
        const Mat4 m = frame * glm::scale(Mat4(1), scale);
        const auto& v = *s.vertices;
        const std::vector<int> tri = ShapeRules::UsableTriangles(v, *s.triangles);
        for (std::size_t i = 0; i + 2 < tri.size(); i += 3) AddTriangle(out, m, v[tri[i]], v[tri[i + 1]], v[tri[i + 2]]);
        break;
    }
    }
}

void BoxCollider::SetSize(const Vec3& size) { Assign(*this, size_, size); }

ColliderShape BoxCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.size = size_;
    return s;
}

void SphereCollider::SetRadius(float radius) { Assign(*this, radius_, radius); }

ColliderShape SphereCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.radius = radius_;
    return s;
}

void CapsuleCollider::SetRadius(float radius) { Assign(*this, radius_, radius); }
void CapsuleCollider::SetHeight(float height) { Assign(*this, height_, height); }
void CapsuleCollider::SetDirection(int direction) { Assign(*this, direction_, direction); }

ColliderShape CapsuleCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.radius = radius_;
    s.height = height_;
    s.direction = direction_;
    return s;
}

// The lists are not compared with the old ones, so each call reports a change, even with equal
// data.
void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    ShapeChanged();
}

void MeshCollider::SetConvex(bool convex) { Assign(*this, convex_, convex); }

ColliderShape MeshCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    // The shape borrows the collider's own lists: it must not outlive the collider, and a later
    // SetMesh changes what it points to.
    s.vertices = &vertices_;
    s.triangles = &triangles_;
    s.convex = convex_;
    return s;
}

}  // namespace engine
