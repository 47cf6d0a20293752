#pragma once
// A model placed in a scene becomes ordinary objects: one per node under the placing
// object, with the node's name and local transform, a MeshRenderer for its mesh (with the
// skin's bones), its Camera or Light, and what its import hints ask for (tag, layer,
// collider, trigger, navigation-static, static, active flag, a template's components).
// Scene files place models with an object's "model" member (engine/scene/ModelPlacer.h).
#include "engine/scene/ModelPlacer.h"

namespace engine {

class Model;

namespace ModelPlacement {

// Installs Place as the scene loader's placer (done with the engine's types).
void Install();

// Makes the objects for `model`'s nodes under `at`.
void Place(GameObject& at, const Model& model, PlacedModel& out);

}  // namespace ModelPlacement
}  // namespace engine
