// A collider's shape as a Bullet shape, sized by the rules every user of collider shapes
// shares (ShapeRules.h).
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/ShapeRules.h"
#include "engine/platform/Log.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <algorithm>

namespace engine {

// Fills the entry with a shape and its offset, and returns false when no shape was made. The mesh
// branch appends to the entry's vertex list, so that list must be empty on entry.
bool PhysicsSystem::Impl::BuildShape(ColliderEntry& e, const Collider& c, const Vec3& scale, bool onBody) {
    const ColliderShape s = c.Shape();
    // The sign of the scale counts here, though sizes use its absolute value: centre (1, 0, 0)
    // under scale (-2, 1, 1) lands at (-2, 0, 0).
    e.offset = c.Center() * scale;
    switch (s.kind) {
    case ColliderShape::Kind::Box: {
        // Half extents of (0.5, 0.5, 0.01) give a margin of 0.005, while a box of 0.5 all round
        // gets 0.04.
        const Vec3 half = ShapeRules::ScaledBoxHalfExtents(s.size, scale);
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        // Bullet rounds boxes by their margin; keep thin boxes thin.
        box->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
        e.shape = std::move(box);
        return true;
    }
    case ColliderShape::Kind::Sphere:
        e.shape = std::make_unique<btSphereShape>(ShapeRules::ScaledSphereRadius(s.radius, scale));
        return true;
    case ColliderShape::Kind::Capsule: {
        const ShapeRules::Capsule cap = ShapeRules::ScaledCapsule(s.radius, s.height, s.direction, scale);
        if (cap.axis == 0) e.shape = std::make_unique<btCapsuleShapeX>(cap.radius, cap.cylinder);
        else if (cap.axis == 1) e.shape = std::make_unique<btCapsuleShape>(cap.radius, cap.cylinder);
        else e.shape = std::make_unique<btCapsuleShapeZ>(cap.radius, cap.cylinder);
        return true;
    }
    case ColliderShape::Kind::Mesh: {
        const auto& verts = *s.vertices;
        e.meshIndices = ShapeRules::UsableTriangles(verts, *s.triangles);
        if (e.meshIndices.size() != s.triangles->size())
            Log::Warning("MeshCollider on '{}': triangles with indices outside the vertex list are left out",
                         c.GetGameObject().Name());
        if (e.meshIndices.empty()) return false;  // collides with nothing until it gets triangles
        // Bullet's triangle mesh shape is for objects that do not move, so a mesh on a body
        // becomes its convex hull and loses its hollows.
        if (onBody || s.convex) {
            auto hull = std::make_unique<btConvexHullShape>();
            // Passing false puts off the bounds, which are worked out once after the last point.
            // Going through the indices leaves out vertices that no usable triangle names.
            for (int i : e.meshIndices) hull->addPoint(ToBt(verts[i] * scale), false);
            hull->recalcLocalAabb();
            e.shape = std::move(hull);
            return true;
        }
        // Every vertex is copied, used or not, so that the indices keep their meaning.
        for (const Vec3& v : verts) {
            const Vec3 p = v * scale;
            e.meshVertices.insert(e.meshVertices.end(), {p.x, p.y, p.z});
        }
        // Bullet keeps pointers into these two lists and copies nothing. The entry must own them,
        // unresized, for as long as the shape lives.
        e.meshArray = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(e.meshIndices.size() / 3), e.meshIndices.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(verts.size()), e.meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
        e.shape = std::make_unique<btBvhTriangleMeshShape>(e.meshArray.get(), true);
        return true;
    }
    }
    return false;
}

}  // namespace engine
