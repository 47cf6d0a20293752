#pragma once
// How a collider's shape is sized by its object's scale, in one place for Bullet's shapes, the
// character controller's sweeps and the triangles the navigation mesh is built from, so that
// all three see the same solid.
#include "engine/math/Math.h"

#include <vector>

namespace engine::ShapeRules {

// Nothing is thinner than this (metres): Bullet must never get a shape of size zero.
inline constexpr float MinExtent = 1e-4f;

// A capsule along one axis: two half-spheres of `radius` joined by a straight part.
struct Capsule {
    int axis = 1;       // 0 X, 1 Y, 2 Z
    float radius = 0.5f;
    float cylinder = 1;  // length of the straight part (0: a sphere)
    float Height() const { return cylinder + 2 * radius; }  // end to end
};

// A capsule of `radius` and end-to-end `height` along `direction` (clamped to 0..2) under
// `scale`: the radius grows with the largest scale across the axis, the height with the scale
// along it, and the capsule is never shorter than its two caps.
Capsule ScaledCapsule(float radius, float height, int direction, const Vec3& scale);
// A sphere's radius grows with the largest of the three scales.
float ScaledSphereRadius(float radius, const Vec3& scale);
Vec3 ScaledBoxHalfExtents(const Vec3& size, const Vec3& scale);
// The index triples of `triangles` whose three indices all name vertices of the list; the
// others are left out.
std::vector<int> UsableTriangles(const std::vector<Vec3>& vertices, const std::vector<int>& triangles);

}  // namespace engine::ShapeRules
