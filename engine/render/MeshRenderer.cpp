/*
 * Settles what an object draws, a mesh of its named model or else a primitive, and gives out its
 * bounds and triangles. GetModelMesh goes through GetModel, which binds the model by name and
 * keeps it in mutable members, so these const calls do change state. LocalBounds and
 * AppendWorldTriangles both start from GetModelMesh and so describe the same shape.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/assets/Model.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"

namespace engine {

const Model* MeshRenderer::GetModel() const {
    if (model.empty()) return nullptr;
    // Looked up again only when the name changes: a missing model costs no file check a frame.
    if (!bound_ || boundModel_ != model) {
        bound_ = true;
        // A newly bound model may report a missing mesh again; changing modelMesh alone does not
        // reset this.
        reported_ = false;
        boundModel_ = model;
        model_ = Model::Load(model);  // logs once when missing or refused
    }
    return model_.get();
}

const ModelMesh* MeshRenderer::GetModelMesh() const {
    const Model* m = GetModel();
    if (!m) return nullptr;
    if (modelMesh < 0 || static_cast<std::size_t>(modelMesh) >= m->meshes.size()) {
        if (!reported_)
            Log::Error("MeshRenderer on '{}': model '{}' has no mesh {}; the primitive is drawn", Name(), model, modelMesh);
        reported_ = true;
        return nullptr;
    }
    // Points into the model held by model_, so it should not be kept across a change of name.
    return &m->meshes[static_cast<std::size_t>(modelMesh)];
}

void MeshRenderer::LocalBounds(Vec3& min, Vec3& max) const {
    if (const ModelMesh* m = GetModelMesh()) {
        min = m->boundsMin;
        max = m->boundsMax;
        return;
    }
    const auto p = GetPrimitive();
    min = p->boundsMin;
    max = p->boundsMax;
}

void MeshRenderer::AppendWorldTriangles(std::vector<glm::vec3>& out) const {
    const Mat4 world = GetTransform().LocalToWorldMatrix();
    // A mirrored transform (one negative scale) turns the winding inside out.
    const bool mirrored = glm::determinant(glm::mat3(world)) < 0;
    auto append = [&](const Mesh& m) {
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            Vec3 p[3];
            for (int k = 0; k < 3; ++k) p[k] = Vec3(world * Vec4(m.vertices[m.indices[i + k]].position, 1));
            // Swapping two corners restores the counter-clockwise order.
            if (mirrored) std::swap(p[1], p[2]);
            out.insert(out.end(), {p[0], p[1], p[2]});
        }
    };
    if (const ModelMesh* m = GetModelMesh()) {
        for (const ModelSubmesh& part : m->parts) append(*part.mesh);
    } else {
        append(*GetPrimitive());
    }
}

bool MeshRenderer::IsWalkableGeometry() const { return navigationStatic && IsActiveAndEnabled(); }

}  // namespace engine
