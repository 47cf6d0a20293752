#pragma once
// Triangle meshes on the CPU: the built-in primitives (sized like the engine the game was
// designed on: unit cube, sphere of diameter 1, capsule and cylinder 2 high, a 10x10 plane,
// a 1x1 quad) and the meshes of glTF models (engine/assets/Model.h). The renderer uploads
// them; colliders and the navigation mesh read their triangles.
#include "engine/math/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    Vec4 tangent{0, 0, 0, 0};  // xyz along +u, w the bitangent's sign; zero when there is none
};

// Up to four joints per vertex and their weights (summing to 1), for skinned meshes.
struct MeshSkinWeights {
    std::uint16_t joints[4] = {0, 0, 0, 0};
    Vec4 weights{0, 0, 0, 0};
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle, counter-clockwise from outside
    std::vector<MeshSkinWeights> skin;   // one per vertex, or empty when not skinned
    Vec3 boundsMin{0, 0, 0};
    Vec3 boundsMax{0, 0, 0};

    void ComputeBounds();
    // Tangents from the UVs (per triangle, summed per vertex), for normal maps on meshes
    // that came without them.
    void ComputeTangents();
};

enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Plane, Quad };

namespace Meshes {
// Shared, built once per process.
std::shared_ptr<const Mesh> Primitive(PrimitiveType type);
}  // namespace Meshes

}  // namespace engine
