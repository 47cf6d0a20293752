#pragma once
// Import hints from a glTF node's extras (Blender custom properties exported with
// export_extras). Private to the model loader; the table is in docs/ARCHITECTURE.md.
#include "engine/assets/Model.h"

#include <string>

namespace tinygltf {
class Value;
}

namespace engine::ModelHints {

// The hints of one node; a hint of the wrong kind is logged (naming `file` and `node`)
// and left out, the rest of the node's hints still count.
ImportHints Read(const tinygltf::Value& extras, const std::string& file, const std::string& node);

// Blender is Z-up and its exporter converts transforms but not the vectors in custom
// properties: this is the one place where such a vector comes into the game's frame.
Vec3 FromBlender(const Vec3& v);

}  // namespace engine::ModelHints
