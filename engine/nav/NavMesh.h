#pragma once
// A built navigation mesh: the walkable surface of a scene as Detour polygons, made by
// Recast from world-space triangles in square tiles of TileCells cells, so that the cost of
// a build grows with the area (and a floor crowded with small obstacles costs only its own
// tiles) and a house of several storeys with its garden is one mesh. The navigation system
// builds one per scene; the game only ever talks to agents and the system.
#include "engine/math/Math.h"
#include "engine/nav/NavMeshSettings.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class dtNavMesh;  // Detour's type; only engine code and benchmarks include its header

namespace engine {

class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Builds from triangles (three vertices each, wound counter-clockwise seen from
    // outside). Null, with the reason in `error`, when nothing walkable comes out or
    // Recast fails. The same triangles and settings give the same bytes.
    // Cells along a tile's side (21 m at the default 0.5 m agent radius).
    static constexpr int TileCells = 128;

    static std::unique_ptr<NavMesh> Build(const std::vector<Vec3>& triangles, const NavMeshSettings& settings,
                                          std::string* error = nullptr);

    const NavMeshSettings& Settings() const { return settings_; }
    int PolygonCount() const { return polygons_; }
    int TileCount() const { return tiles_; }
    Vec3 BoundsMin() const { return boundsMin_; }
    Vec3 BoundsMax() const { return boundsMax_; }
    // The serialised Detour tiles, one after the other: equal bytes mean equal meshes.
    std::span<const unsigned char> Data() const { return bytes_; }

    dtNavMesh* Detour() const { return mesh_; }

private:
    NavMesh() = default;
    NavMeshSettings settings_;
    dtNavMesh* mesh_ = nullptr;  // owns its tiles' data
    std::vector<unsigned char> bytes_;
    int polygons_ = 0;
    int tiles_ = 0;
    Vec3 boundsMin_{0}, boundsMax_{0};
};

}  // namespace engine
