#pragma once
// How a scene entry's "model" member becomes objects. The module that reads models
// installs the placer (engine/import/ModelPlacement.h), so the scene loader knows nothing
// of model files:
//
//   {"id": 20, "name": "Kitchen", "model": "kitchen", "position": [4, 0, 0],
//    "children": [{"id": 21, "name": "Fridge", "tag": "Fridge", "components": [...]}]}
//
// The model's nodes are made as children of the entry's object before its own components
// and children are read. A child entry with the name of a node made there (the first one
// not yet claimed) does not make a new object: it adds to the node's object (id, tag,
// layer, active flag and transform where given, components, and children by the same
// rule), so references and components reach model nodes like any other object.
#include "engine/scene/Reflect.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {

struct PlacedModel {
    std::vector<GameObject*> nodes;  // every object made for a node
    // Component entries (scene-file form) to add through the scene builder, so their
    // fields are read with the rest of the file: the components of hint templates.
    std::vector<std::pair<GameObject*, Json>> components;
};

// Makes the nodes of model `name` under `at`; false, with `error` saying why, when the
// model cannot be had (nothing is made then).
using ModelPlacer = bool (*)(GameObject& at, const std::string& name, PlacedModel& out, std::string& error);

void SetModelPlacer(ModelPlacer placer);
ModelPlacer GetModelPlacer();

}  // namespace engine
