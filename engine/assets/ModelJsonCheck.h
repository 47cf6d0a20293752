#pragma once
// The first look at a glTF file, before tinygltf reads it: the JSON text out of a .glb
// container, and the kinds of the members we read (tinygltf quietly skips a member of the
// wrong kind, which would turn "mesh": "2" into a node without a mesh). Private to the
// model loader.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace engine::ModelJson {

// The JSON chunk of a .glb (checked against the container's sizes); false with `error`.
bool GlbJson(std::string_view bytes, std::string_view& json, std::string& error);

// Every member we read has the kind glTF gives it, every number is finite, and every
// external file a buffer or an image names lies in the model's folder (no absolute paths,
// no "..", no schemes). False with `error` naming the first member that is wrong.
bool Check(const nlohmann::json& gltf, std::string& error);

}  // namespace engine::ModelJson
