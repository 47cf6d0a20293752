#pragma once
// The renderer's tests of what a view or a light can reach, and the merging of static
// geometry, kept apart from GL so they can be checked on their own.
#include "engine/assets/Mesh.h"
#include "engine/math/Math.h"

#include <array>
#include <vector>

namespace engine {

struct Aabb {
    Vec3 min{0}, max{0};
    Vec3 Centre() const { return (min + max) * 0.5f; }
    Vec3 Extent() const { return (max - min) * 0.5f; }
    void Grow(const Aabb& b) {
        min = glm::min(min, b.min);
        max = glm::max(max, b.max);
    }
};

// Local bounds carried through a matrix: the box round the moved box.
Aabb TransformBounds(const Mat4& m, const Vec3& localMin, const Vec3& localMax);

// The six planes of a view-projection matrix (GL clip space), pointing inwards.
struct Frustum {
    std::array<Vec4, 6> planes{};
    static Frustum FromViewProj(const Mat4& viewProj);
    // False only when the box lies wholly outside one plane (so it may let through a box
    // that misses a corner of the view; it never drops one that shows).
    bool Touches(const Aabb& box) const;
};

// Whether a light at `position` reaches a box: within `range` of it, and for a spot light
// (cosOuter < 1, along `dir`) inside the cone of half-angle acos(cosOuter) as well.
// Directional lights reach everything; the caller does not ask.
bool LightReaches(const Vec3& position, const Vec3& dir, float range, bool spot, float halfAngleRadians,
                  const Aabb& box);

// Vertices of static geometry merged into one mesh: in world space, with what the lit
// shader needs of each object's own frame for its patterns (the object-space position
// scaled by the object's size, and the object-space normal).
struct PatternVertex {
    Vec3 position;
    Vec3 normal;
};

struct MergedMesh {
    Mesh mesh;  // world-space positions, normals and tangents
    std::vector<PatternVertex> pattern;
};

// Appends `part` placed by `world` (scale `scale`, as the object's lossy scale) to `out`. A
// mirrored placement has its triangles turned round, so every merged triangle faces the
// same way as the unmerged one drew with its winding flipped.
void AppendMerged(MergedMesh& out, const Mesh& part, const Mat4& world, const Vec3& scale);

}  // namespace engine
