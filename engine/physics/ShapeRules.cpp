/*
 * Turns collider sizes and object scale into world sizes, taking absolute values so that mirrored
 * objects stay solid, and filters mesh indices.
 */
#include "engine/physics/ShapeRules.h"

#include <algorithm>
#include <cmath>

namespace engine::ShapeRules {

// Radius 0.5 and height 2 along Y under scale (2, 3, 1): the largest scale across is 2, so the
// radius is 1, and the straight part is 2 * 3 - 2 = 4.
Capsule ScaledCapsule(float radius, float height, int direction, const Vec3& scale) {
    const Vec3 a = glm::abs(scale);
    Capsule c;
    c.axis = std::clamp(direction, 0, 2);
    const float across = c.axis == 0 ? std::max(a.y, a.z) : c.axis == 1 ? std::max(a.x, a.z) : std::max(a.x, a.y);
    c.radius = std::max(MinExtent, std::abs(radius) * across);
    c.cylinder = std::max(0.0f, std::abs(height) * a[c.axis] - 2 * c.radius);
    return c;
}

float ScaledSphereRadius(float radius, const Vec3& scale) {
    const Vec3 a = glm::abs(scale);
    return std::max(MinExtent, std::abs(radius) * std::max({a.x, a.y, a.z}));
}

Vec3 ScaledBoxHalfExtents(const Vec3& size, const Vec3& scale) {
    return glm::max(glm::abs(size * scale) * 0.5f, Vec3(MinExtent));
}

std::vector<int> UsableTriangles(const std::vector<Vec3>& vertices, const std::vector<int>& triangles) {
    std::vector<int> out;
    out.reserve(triangles.size());
    auto usable = [&](int i) { return i >= 0 && static_cast<std::size_t>(i) < vertices.size(); };
    // One or two indices left over at the end form no triangle and are dropped.
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
        if (usable(triangles[i]) && usable(triangles[i + 1]) && usable(triangles[i + 2]))
            out.insert(out.end(), {triangles[i], triangles[i + 1], triangles[i + 2]});
    return out;
}

}  // namespace engine::ShapeRules
