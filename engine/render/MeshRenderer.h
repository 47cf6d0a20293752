#pragma once
// Draws a primitive or a model with a material. It is also solid geometry: with
// navigationStatic set, its triangles take part in the navigation mesh.
#include "engine/core/Component.h"
#include "engine/core/SolidGeometry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <memory>
#include <string>

namespace engine {

template <>
struct EnumNames<PrimitiveType> {
    static constexpr std::pair<const char*, PrimitiveType> values[] = {
        {"Cube", PrimitiveType::Cube},         {"Sphere", PrimitiveType::Sphere}, {"Capsule", PrimitiveType::Capsule},
        {"Cylinder", PrimitiveType::Cylinder}, {"Plane", PrimitiveType::Plane},   {"Quad", PrimitiveType::Quad}};
};

class MeshRenderer : public Component, public SolidGeometry {
public:
    PrimitiveType mesh = PrimitiveType::Cube;
    std::string model;  // assets-relative OBJ file; replaces `mesh` when set
    Material material;
    bool castShadows = true;
    bool navigationStatic = false;

    // The mesh drawn: the model if it loads, else the primitive.
    std::shared_ptr<const Mesh> GetMesh() const;

    void AppendWorldTriangles(std::vector<glm::vec3>& out) const override;
    bool IsWalkableGeometry() const override;

    static void Reflect(TypeBuilder<MeshRenderer>& t) {
        t.Field("mesh", &MeshRenderer::mesh)
            .Field("model", &MeshRenderer::model)
            .Field("material", &MeshRenderer::material)
            .Field("castShadows", &MeshRenderer::castShadows)
            .Field("navigationStatic", &MeshRenderer::navigationStatic);
    }
};

}  // namespace engine
