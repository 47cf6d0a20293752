#pragma once
// Scene files: reading objects from JSON into the world and writing the live scene back
// out in the same format.
//
//   {"name": "GamePlay", "settings": {...}, "objects": [
//     {"id": 7, "name": "Door", "tag": "Door", "layer": "Default", "active": true,
//      "position": [0, 0, 2], "rotation": [0, 0, 0, 1] or "euler": [0, 90, 0], "scale": [1, 1, 1],
//      "components": [{"type": "Text", "enabled": true, "fields": {"text": "Hello"}}],
//      "children": [ ...objects... ]}]}
//
// Every problem (a bad value, an unknown type or field, a reference that does not
// resolve) is logged with the file, object and field; the rest still loads.
#include "engine/scene/Reflect.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

class World;
class Transform;

namespace SceneIO {

// How the ids in the JSON relate to the world.
enum class IdMode {
    Scene,     // ids are kept (a duplicate gets a fresh id and an error)
    Template,  // fresh ids; a reference outside the template is an error
    Clone,     // fresh ids; a reference outside the copy points at the live object with that id
};

struct BuildResult {
    std::vector<GameObject*> roots;
    int errors = 0;
    std::vector<ReadProblem> problems;  // each error, with the object it belongs to
};

// Creates the objects of `objects` (a JSON list) under `parent`, inside one world build.
BuildResult Build(World& world, const Json& objects, Transform* parent, const std::string& file, IdMode mode);

Json DumpObject(const GameObject& object);
Json DumpScene(const World& world);

// The parsed file, or nullopt with `error` set when it cannot be read or is not a scene.
std::optional<Json> ReadFile(const std::string& path, std::string* error);
// The dump of the live scene, with "time" (time scale, game time, frame count) after
// "settings" so a run's end state can be read from it; reading a scene ignores "time".
bool WriteFile(const World& world, const std::string& path, std::string* error = nullptr);

}  // namespace SceneIO
}  // namespace engine
