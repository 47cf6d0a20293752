#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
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
    for (int k = half > 0 ? 0 : 1; k <= rings; ++k) {
        float phi = pi / 2 + pi / 2 * static_cast<float>(k) / rings;
        profile.push_back({r * std::sin(phi), -half + r * std::cos(phi)});
    }
    auto at = [&](std::size_t row, int seg) {
        float theta = 2 * pi * static_cast<float>(seg % segments) / segments;
        return Vec3(profile[row].x * std::cos(theta), profile[row].y, profile[row].x * std::sin(theta));
    };
    for (std::size_t row = 0; row + 1 < profile.size(); ++row)
        for (int seg = 0; seg < segments; ++seg) {
            Vec3 a = at(row, seg), b = at(row, seg + 1), c = at(row + 1, seg + 1), d = at(row + 1, seg);
            if (profile[row].x > 1e-6f) AddTriangle(out, m, a, b, c);
            if (profile[row + 1].x > 1e-6f) AddTriangle(out, m, a, c, d);
        }
}
}  // namespace

Collider::Collider() : serial_(NextSerial()) {}

Rigidbody* Collider::AttachedRigidbody() const {
    for (const Transform* t = &GetTransform(); t; t = t->Parent()) {
        Rigidbody* rb = t->GetGameObject().GetComponent<Rigidbody>();
        if (rb && rb->IsActiveAndEnabled()) return rb;
    }
    return nullptr;
}

void Collider::OnEnable() { PhysicsSystem::Of(GetWorld()).Refresh(GetGameObject()); }

void Collider::OnDisable() { PhysicsSystem::Of(GetWorld()).Refresh(GetGameObject()); }

bool Collider::IsWalkableGeometry() const {
    if (!IsAlive() || !IsActiveAndEnabled() || isTrigger) return false;
    Rigidbody* rb = AttachedRigidbody();
    return !rb || rb->isKinematic;
}

void Collider::AppendWorldTriangles(std::vector<glm::vec3>& out) const {
    const Transform& t = GetTransform();
    const Vec3 scale = t.LossyScale();
    // Rotation and position of the object, the centre offset scaled with it.
    const Mat4 frame = glm::translate(Mat4(1), t.Position()) * glm::mat4_cast(t.Rotation()) *
                       glm::translate(Mat4(1), center * scale);
    ColliderShape s = Shape();
    switch (s.kind) {
    case ColliderShape::Kind::Box: {
        Vec3 h = glm::abs(s.size * scale) * 0.5f;
        Vec3 p[8];
        for (int i = 0; i < 8; ++i) p[i] = Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        AddQuad(out, frame, p[0], p[4], p[6], p[2]);  // -x
        AddQuad(out, frame, p[1], p[3], p[7], p[5]);  // +x
        AddQuad(out, frame, p[0], p[1], p[5], p[4]);  // -y
        AddQuad(out, frame, p[2], p[6], p[7], p[3]);  // +y
        AddQuad(out, frame, p[0], p[2], p[3], p[1]);  // -z
        AddQuad(out, frame, p[4], p[5], p[7], p[6]);  // +z
        break;
    }
    case ColliderShape::Kind::Sphere: {
        Vec3 a = glm::abs(scale);
        AddRound(out, frame, std::abs(s.radius) * std::max({a.x, a.y, a.z}), 0);
        break;
    }
    case ColliderShape::Kind::Capsule: {
        Vec3 a = glm::abs(scale);
        int axis = std::clamp(s.direction, 0, 2);
        float across = axis == 0 ? std::max(a.y, a.z) : axis == 1 ? std::max(a.x, a.z) : std::max(a.x, a.y);
        float r = std::abs(s.radius) * across;
        float half = std::max(0.0f, std::abs(s.height) * a[axis] * 0.5f - r);
        Mat4 along = frame;
        if (axis == 0) along = frame * glm::mat4_cast(Math::AngleAxis(-90, Math::Forward));
        if (axis == 2) along = frame * glm::mat4_cast(Math::AngleAxis(90, Math::Right));
        AddRound(out, along, r, half);
        break;
    }
    case ColliderShape::Kind::Mesh: {
        const Mat4 m = frame * glm::scale(Mat4(1), scale);
        const auto& v = *s.vertices;
        const auto& tri = *s.triangles;
        for (std::size_t i = 0; i + 2 < tri.size(); i += 3) {
            bool ok = true;
            for (int k = 0; k < 3; ++k) ok = ok && tri[i + k] >= 0 && static_cast<std::size_t>(tri[i + k]) < v.size();
            if (ok) AddTriangle(out, m, v[tri[i]], v[tri[i + 1]], v[tri[i + 2]]);
        }
        break;
    }
    }
}

ColliderShape BoxCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.size = size;
    return s;
}

ColliderShape SphereCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.radius = radius;
    return s;
}

ColliderShape CapsuleCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}

ColliderShape MeshCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    s.vertices = &vertices;
    s.triangles = &triangles;
    s.convex = convex;
    return s;
}

}  // namespace engine
