#include "engine/render/Visibility.h"

#include <algorithm>
#include <cmath>

namespace engine {

Aabb TransformBounds(const Mat4& m, const Vec3& localMin, const Vec3& localMax) {
    const Vec3 c = (localMin + localMax) * 0.5f, e = (localMax - localMin) * 0.5f;
    const Vec3 centre = Vec3(m * Vec4(c, 1));
    // Each world axis spans the absolute sum of the local axes' reach along it.
    Vec3 extent(0);
    for (int axis = 0; axis < 3; ++axis) extent += glm::abs(Vec3(m[axis])) * e[axis];
    return {centre - extent, centre + extent};
}

Frustum Frustum::FromViewProj(const Mat4& vp) {
    auto row = [&](int i) { return Vec4(vp[0][i], vp[1][i], vp[2][i], vp[3][i]); };
    Frustum f;
    f.planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1), row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    return f;
}

bool Frustum::Touches(const Aabb& box) const {
    for (const Vec4& p : planes) {
        // The corner furthest along the plane's normal.
        const Vec3 far(p.x >= 0 ? box.max.x : box.min.x, p.y >= 0 ? box.max.y : box.min.y, p.z >= 0 ? box.max.z : box.min.z);
        if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0) return false;
    }
    return true;
}

bool LightReaches(const Vec3& position, const Vec3& dir, float range, bool spot, float halfAngle, const Aabb& box) {
    const Vec3 nearest = glm::clamp(position, box.min, box.max);
    if (glm::length(nearest - position) >= range) return false;
    if (!spot) return true;
    // The sphere round the box against the cone: the signed distance of its centre from the
    // cone's side, which never overstates (behind the tip it is less than the true one).
    const Vec3 v = box.Centre() - position;
    const float radius = glm::length(box.Extent());
    const float along = glm::dot(v, dir);
    const float across = glm::length(v - along * dir);
    return across * std::cos(halfAngle) - along * std::sin(halfAngle) < radius;
}

void AppendMerged(MergedMesh& out, const Mesh& part, const Mat4& world, const Vec3& scale) {
    const glm::mat3 lin(world);
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(lin));
    const bool mirrored = glm::determinant(lin) < 0;
    const Vec3 patternScale = glm::abs(scale);
    const auto base = static_cast<std::uint32_t>(out.mesh.vertices.size());
    for (const MeshVertex& v : part.vertices) {
        MeshVertex w = v;
        w.position = Vec3(world * Vec4(v.position, 1));
        const Vec3 n = normalMatrix * v.normal;
        const float len = glm::length(n);
        w.normal = len > 1e-20f ? n / len : n;
        w.tangent = Vec4(lin * Vec3(v.tangent), v.tangent.w);
        out.mesh.vertices.push_back(w);
        out.pattern.push_back({v.position * patternScale, v.normal});
    }
    for (std::size_t i = 0; i + 2 < part.indices.size(); i += 3) {
        const std::uint32_t a = part.indices[i], b = part.indices[i + 1], c = part.indices[i + 2];
        if (mirrored)
            out.mesh.indices.insert(out.mesh.indices.end(), {base + a, base + c, base + b});
        else
            out.mesh.indices.insert(out.mesh.indices.end(), {base + a, base + b, base + c});
    }
}

}  // namespace engine
