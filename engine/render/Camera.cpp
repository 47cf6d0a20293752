/*
 * Lists a world's enabled cameras in draw order and builds the matrices that take world positions
 * to clip space. The view matrix comes from the camera's transform, the projection from its field
 * of view and clip distances.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

std::vector<Camera*> CamerasInDrawOrder(const World& world) {
    std::vector<Camera*> cams;
    for (Camera* c : world.FindObjectsOfType<Camera>())
        if (c->Enabled()) cams.push_back(c);
    // The stable sort keeps equal depths in the order found, so of two cameras at depth 0 Main
    // returns the later one.
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return cams;
}

Camera* Camera::Main(const World& world) {
    auto cams = CamerasInDrawOrder(world);
    return cams.empty() ? nullptr : cams.back();
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // The world looks along +Z, GL's eye space along -Z: undo the camera's placement
    // (without its scale), then mirror Z.
    const Mat4 placed = glm::translate(Mat4(1), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(placed);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    const float nearPlane = std::max(nearClipPlane, 1e-3f);
    // Keeps far beyond near, as equal planes would divide by zero: near 10 with far 5 gives 10.1.
    const float farPlane = std::max(farClipPlane, nearPlane * 1.01f);
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 1.f, 179.f)), std::max(aspect, 1e-3f), nearPlane,
                            farPlane);
}

}  // namespace engine
