#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

std::shared_ptr<const Mesh> MeshRenderer::GetMesh() const {
    if (!model.empty())
        if (auto m = Meshes::Model(model)) return m;
    return Meshes::Primitive(mesh);
}

void MeshRenderer::AppendWorldTriangles(std::vector<glm::vec3>& out) const {
    const auto m = GetMesh();
    const Mat4 world = GetTransform().LocalToWorldMatrix();
    // A mirrored transform (one negative scale) turns the winding inside out.
    const bool mirrored = glm::determinant(glm::mat3(world)) < 0;
    for (std::size_t i = 0; i + 2 < m->indices.size(); i += 3) {
        Vec3 p[3];
        for (int k = 0; k < 3; ++k) p[k] = Vec3(world * Vec4(m->vertices[m->indices[i + k]].position, 1));
        if (mirrored) std::swap(p[1], p[2]);
        out.insert(out.end(), {p[0], p[1], p[2]});
    }
}

bool MeshRenderer::IsWalkableGeometry() const { return navigationStatic && IsActiveAndEnabled(); }

}  // namespace engine
