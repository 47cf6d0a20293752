/*
 * Ties the rendering component classes to string names in the one Registry that Registry::Get
 * hands out.
 */
#include "engine/render/RenderTypes.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RoomPortals.h"

namespace engine {

void RegisterRenderTypes() {
    Registry& r = Registry::Get();
    r.Register<Camera>("Camera");
    r.Register<Light>("Light");
    r.Register<MeshRenderer>("MeshRenderer");
    r.Register<RoomPortals>("RoomPortals");
}

}  // namespace engine
