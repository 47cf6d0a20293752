#pragma once
// The review shot: a run started with --view MARKER looks out of that view marker (an object
// under the scene's "ViewMarkers", or any object of that name) instead of the player's eyes.
#include <string>

namespace engine {
class World;
}

namespace app {

// Puts a camera with a torch at the marker and keeps every other camera, the other torches'
// shadows and the UI out of the picture for the rest of the run. False, with the marker
// names the scene has in `known`, when there is no such marker.
bool LookFromViewMarker(engine::World& world, const std::string& marker, std::string& known);

}  // namespace app
