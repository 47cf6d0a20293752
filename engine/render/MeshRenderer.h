#pragma once
// Draws a primitive or a mesh of a glTF model. A primitive draws with `material`; a model
// mesh draws each of its parts with the model's own material. It is also solid geometry:
// with navigationStatic set, its triangles take part in the navigation mesh.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/SolidGeometry.h"
#include "engine/render/Material.h"
#include "engine/assets/Mesh.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Model;
struct ModelMesh;

template <>
struct EnumNames<PrimitiveType> {
    static constexpr std::pair<const char*, PrimitiveType> values[] = {
        {"Cube", PrimitiveType::Cube},         {"Sphere", PrimitiveType::Sphere}, {"Capsule", PrimitiveType::Capsule},
        {"Cylinder", PrimitiveType::Cylinder}, {"Plane", PrimitiveType::Plane},   {"Quad", PrimitiveType::Quad}};
};

class MeshRenderer : public Component, public SolidGeometry {
public:
    PrimitiveType mesh = PrimitiveType::Cube;
    std::string model;  // plain name of a model under assets/models/; replaces `mesh` when set
    int modelMesh = 0;  // which mesh of the model
    Material material;
    bool castShadows = true;
    bool navigationStatic = false;
    bool isStatic = false;  // never moves: the renderer may merge it with others
    // Skinned meshes: the skin of the model whose inverse bind matrices apply (-1 none), and
    // the objects standing for its joints, in the skin's order.
    int modelSkin = -1;
    std::vector<Ref<GameObject>> bones;

    // The model mesh drawn, or nullptr when this draws the primitive (no model, or the model
    // or its mesh is missing: logged once).
    const ModelMesh* GetModelMesh() const;
    const Model* GetModel() const;
    // The primitive's mesh, drawn when there is no model mesh.
    std::shared_ptr<const Mesh> GetPrimitive() const { return Meshes::Primitive(mesh); }
    // Bounds of what is drawn, in the object's frame.
    void LocalBounds(Vec3& min, Vec3& max) const;

    void AppendWorldTriangles(std::vector<glm::vec3>& out) const override;
    bool IsWalkableGeometry() const override;

    static void Reflect(TypeBuilder<MeshRenderer>& t) {
        t.Field("mesh", &MeshRenderer::mesh)
            .Field("model", &MeshRenderer::model)
            .Field("modelMesh", &MeshRenderer::modelMesh)
            .Field("material", &MeshRenderer::material)
            .Field("castShadows", &MeshRenderer::castShadows)
            .Field("navigationStatic", &MeshRenderer::navigationStatic)
            .Field("isStatic", &MeshRenderer::isStatic)
            .Field("modelSkin", &MeshRenderer::modelSkin)
            .Field("bones", &MeshRenderer::bones);
    }

private:
    mutable std::shared_ptr<const Model> model_;
    mutable std::string boundModel_;
    mutable bool bound_ = false;
    mutable bool reported_ = false;
};

}  // namespace engine
