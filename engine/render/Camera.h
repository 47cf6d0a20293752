#pragma once
// A view into the scene. Every enabled camera on an active object draws, in order of
// depth (lowest first), over what the cameras before it drew.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"

namespace engine {

enum class CameraClearFlags { SolidColor, DepthOnly, Nothing };

template <>
struct EnumNames<CameraClearFlags> {
    static constexpr std::pair<const char*, CameraClearFlags> values[] = {
        {"SolidColor", CameraClearFlags::SolidColor},
        {"DepthOnly", CameraClearFlags::DepthOnly},
        {"Nothing", CameraClearFlags::Nothing}};
};

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.1f;
    float farClipPlane = 200;
    float depth = 0;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.02f, 0.02f, 0.025f, 1};

    // The camera of `world` that draws last among the enabled ones (what the player sees),
    // or nullptr.
    static Camera* Main(const World& world);

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;

    static void Reflect(TypeBuilder<Camera>& t) {
        t.Field("fieldOfView", &Camera::fieldOfView)
            .Field("nearClipPlane", &Camera::nearClipPlane)
            .Field("farClipPlane", &Camera::farClipPlane)
            .Field("depth", &Camera::depth)
            .Field("clearFlags", &Camera::clearFlags)
            .Field("backgroundColor", &Camera::backgroundColor);
    }
};

// The enabled cameras on active objects, lowest depth first (creation order among equals).
std::vector<Camera*> CamerasInDrawOrder(const World& world);

}  // namespace engine
