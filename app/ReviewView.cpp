/*
 * Sets up a fixed view for looking at a scene from a named marker. LookFromViewMarker finds the
 * marker and builds a camera with a spot light under it, then adds a component that clears rival
 * cameras, shadows and root canvases away at each late update. It must be called after the scene
 * is loaded, since it searches the live world.
 */
#include "app/ReviewView.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/ui/Layout.h"

namespace app {

namespace {

// Runs after the level controller has switched its characters on, and again every frame, so
// nothing that wakes later draws over the shot or steals the shadow map.
class ReviewShot : public engine::Component {
public:
    // Both must be set before the first LateUpdate; left null, the shot would switch off its own
    // camera and its own torch's shadows.
    engine::Camera* camera = nullptr;
    engine::Light* torch = nullptr;

    void LateUpdate() override {
        engine::World& world = GetWorld();
        for (engine::Camera* c : world.FindObjectsOfType<engine::Camera>())
            if (c != camera && c->Enabled()) c->SetEnabled(false);
        // The other lights stay lit and lose just their shadows.
        for (engine::Light* l : world.FindObjectsOfType<engine::Light>())
            if (l != torch) l->shadows = false;
        // Canvases that have a parent are left as they are.
        for (engine::Canvas* canvas : world.FindObjectsOfType<engine::Canvas>())
            if (!canvas->GetTransform().Parent()) canvas->GetGameObject().SetActive(false);
    }
};

}  // namespace

bool LookFromViewMarker(engine::World& world, const std::string& marker, std::string& known) {
    engine::GameObject* found = nullptr;
    if (engine::GameObject* markers = world.Find("ViewMarkers")) {
        for (engine::Transform* t : markers->GetTransform().Children()) {
            const std::string& name = t->GetGameObject().Name();
            // The loop does not stop at a match, so known lists every child of ViewMarkers. Names
            // are appended, so the caller passes an empty string.
            known += (known.empty() ? "" : ", ") + name;
            if (!found && name == marker) found = &t->GetGameObject();
        }
    }
    // Markers win over other objects with the same name, and the first matching child wins among
    // markers.
    if (!found) found = world.Find(marker);
    if (!found) return false;

    // Being a child of the marker, the camera moves along if the marker does.
    engine::GameObject* eye = world.CreateObject("ReviewCamera", &found->GetTransform());
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->fieldOfView = 65;
    camera->nearClipPlane = 0.05f;
    camera->farClipPlane = 60;
    camera->depth = 100;
    camera->backgroundColor = engine::Color{0.027f, 0.039f, 0.07f, 1};
    // The player's torch, held the same way.
    engine::GameObject* held = world.CreateObject("ReviewTorch", &eye->GetTransform());
    held->GetTransform().SetLocalPosition(engine::Vec3{0.22f, -0.22f, 0.1f});
    auto* torch = held->AddComponent<engine::Light>();
    torch->type = engine::LightType::Spot;
    torch->color = engine::Color{1.0f, 0.94f, 0.85f, 1};
    torch->intensity = 6;
    torch->range = 14;
    torch->spotAngle = 55;
    torch->innerSpotAngle = 25;
    torch->shadows = true;
    auto* shot = eye->AddComponent<ReviewShot>();
    shot->camera = camera;
    shot->torch = torch;
    return true;
}

}  // namespace app
