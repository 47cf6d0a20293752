#pragma once
// Triangle meshes on the CPU: the built-in primitives (sized like the engine the game was
// designed on: unit cube, sphere of diameter 1, capsule and cylinder 2 high, a 10x10 plane,
// a 1x1 quad) and simple models read from OBJ files. The renderer uploads them; colliders
// and the navigation mesh read their triangles.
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
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle, counter-clockwise from outside
    Vec3 boundsMin{0, 0, 0};
    Vec3 boundsMax{0, 0, 0};

    void ComputeBounds();
};

enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Plane, Quad };

namespace Meshes {
// Shared, built once per process.
std::shared_ptr<const Mesh> Primitive(PrimitiveType type);
// Reads an OBJ file (v, vt, vn, f with polygons fanned into triangles; missing normals
// are computed). nullptr, with `error` saying why, when the file is missing or malformed.
std::shared_ptr<Mesh> ParseObj(const std::string& text, std::string* error = nullptr);
// A model under the assets folder ("models/Chair.obj"), cached by path; nullptr (logged
// once) when it cannot be read.
std::shared_ptr<const Mesh> Model(const std::string& assetPath);
}  // namespace Meshes

}  // namespace engine
