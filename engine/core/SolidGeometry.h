#pragma once
// Something in the scene that can describe its solid shape as world-space triangles.
// Colliders and mesh renderers implement it; the navigation mesh is built from the static ones
// (World::FindObjectsOfType<SolidGeometry>() finds them, since components cross-cast to it).
#include <glm/vec3.hpp>

#include <vector>

namespace engine {

class SolidGeometry {
public:
    virtual ~SolidGeometry() = default;
    // Appends this shape's triangles in world space, three vertices each, wound
    // counter-clockwise when seen from outside the shape.
    virtual void AppendWorldTriangles(std::vector<glm::vec3>& out) const = 0;
    // True when the shape takes part in the navigation mesh: it does not move (no rigid body
    // that is simulated), is not a trigger, and is enabled on an active object.
    virtual bool IsWalkableGeometry() const = 0;
};

}  // namespace engine
