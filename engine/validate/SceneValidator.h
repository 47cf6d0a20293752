#pragma once
// The scene validator: loads a scene as a run does (built, woken, the navigation mesh
// made) but runs no frame, so it sees the scene as its file lays it out, every level
// still there, and reports, in this order, what would go wrong in play:
//
//   1. what the loader logged: references to objects or templates that do not exist,
//      bad values, unknown types;
//   2. lookups that component types declare (SceneNeeds.h) and the scene does not meet:
//      a tag, name or component missing, or more than one where one is expected;
//   3. places the navigation mesh cannot reach from the player's spawn points;
//   4. markers and fixtures (objects without a solid collider of their own) standing
//      inside a static solid collider;
//   5. lights without range: range <= 0 or not finite, a spot angle outside (0, 180),
//      a negative intensity.
//
// Each problem is one line that names the object by its path in the hierarchy and its id,
// "Levels/Level_2/PlayerSpawn (id 321): ...".
#include "engine/core/World.h"

#include <string>
#include <vector>

namespace engine {

struct ValidationReport {
    bool loaded = false;                // false when the scene could not be loaded at all
    std::vector<std::string> problems;  // one line each
    std::vector<std::string> notes;     // checks left out, and why
};

// How near a place the mesh must come for the place to count as reachable: an item on a
// table is reached from the floor beside it.
constexpr float ReachAcross = 1.5f;  // metres, horizontally
constexpr float ReachUpDown = 2.0f;  // metres, up or down

ValidationReport ValidateScene(World& world, const std::string& nameOrPath);

}  // namespace engine
