#pragma once
// How the navigation mesh of a scene is built: the size of the agents it is built for and
// the voxel grid. Scene files set them in the "navigation" block of their settings:
//
//   "settings": {"navigation": {"agentRadius": 0.3, "agentHeight": 1.8, "agentClimb": 0.35,
//                               "agentSlope": 40, "partition": "watershed"}}
#include "engine/scene/Reflect.h"

#include <string>

namespace engine {

// How Recast cuts the walkable area into regions. Watershed gives the best polygons;
// monotone is far quicker on floors crowded with small obstacles (a forest of table and
// chair legs), at the price of long thin polygons and slightly longer paths.
enum class NavMeshPartition { Watershed, Monotone };

template <>
struct EnumNames<NavMeshPartition> {
    static constexpr std::pair<const char*, NavMeshPartition> values[] = {
        {"watershed", NavMeshPartition::Watershed}, {"monotone", NavMeshPartition::Monotone}};
};

struct NavMeshSettings {
    float agentRadius = 0.5f;   // metres kept clear of walls
    float agentHeight = 2.0f;   // headroom an agent needs
    float agentClimb = 0.4f;    // highest step it walks up
    float agentSlope = 45.0f;   // steepest walkable slope, degrees
    float cellSize = 0.0f;      // voxel width; 0 picks a third of the radius
    float cellHeight = 0.0f;    // voxel height; 0 picks half the cell size
    NavMeshPartition partition = NavMeshPartition::Watershed;

    // Voxel sizes after the automatic choices.
    float EffectiveCellSize() const;
    float EffectiveCellHeight() const;

    // The "navigation" block of a scene's settings; a missing block gives the defaults, a
    // bad value is logged (naming `file`) and keeps its default.
    static NavMeshSettings FromScene(const Json& sceneSettings, const std::string& file);

    bool operator==(const NavMeshSettings&) const = default;

    static void Reflect(Fields<NavMeshSettings>& f) {
        f.Field("agentRadius", &NavMeshSettings::agentRadius)
            .Field("agentHeight", &NavMeshSettings::agentHeight)
            .Field("agentClimb", &NavMeshSettings::agentClimb)
            .Field("agentSlope", &NavMeshSettings::agentSlope)
            .Field("cellSize", &NavMeshSettings::cellSize)
            .Field("cellHeight", &NavMeshSettings::cellHeight)
            .Field("partition", &NavMeshSettings::partition);
    }
};

}  // namespace engine
