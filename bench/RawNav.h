/*
 * Turns a plain triangle list into a tiled Detour navigation mesh and puts a crowd on it.
 * BuildRawMesh lays one grid over all the triangles, takes each tile through Recast from
 * heightfield to polygons, and adds the result to a single dtNavMesh. RawMesh owns that mesh, and
 * RawCrowd takes over the RawMesh because its crowd keeps using the mesh for as long as it lives.
 */
#pragma once
// A navigation mesh and crowd on Recast and DetourCrowd used directly, built as our layer
// builds its own, for the benchmarks that compare the two.
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSettings.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// Recast and Detour with the settings the engine uses (by default agent radius 0.5, height
// 2, climb 0.4, slope 45, cells a third of the radius, watershed regions), in tiles of the
// same size with the same border.
struct RawMesh {
    dtNavMesh* mesh = nullptr;  // owns its tiles' data
    // A copy of each tile's data in the order the tiles were added; the mesh itself does not read
    // it.
    std::vector<unsigned char> bytes;
    int polygons = 0;
    ~RawMesh() { dtFreeNavMesh(mesh); }
};

inline std::unique_ptr<RawMesh> BuildRawMesh(const std::vector<float>& verts,
                                             const engine::NavMeshSettings& s = {}) {
    // Nine floats make a triangle and no vertices are shared, so the indices simply count up: 18
    // floats give 2 triangles with indices 0 to 5.
    const int ntris = static_cast<int>(verts.size() / 9);
    std::vector<int> allTris(static_cast<std::size_t>(ntris) * 3);
    for (int i = 0; i < ntris * 3; ++i) allTris[i] = i;
    rcConfig cfg{};
    cfg.cs = s.EffectiveCellSize();
    cfg.ch = s.EffectiveCellHeight();
    rcCalcBounds(verts.data(), ntris * 3, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    cfg.walkableSlopeAngle = s.agentSlope;
    // Height and radius round up and climb rounds down, so the cells never allow more than the
    // settings do. A radius of 0.5 with cells of 0.2 becomes 3 cells, or 0.6.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    // The border lets a tile see its neighbours' geometry, so that erosion by the agent radius
    // comes out right at the tile's edge.
    const int side = engine::NavMesh::TileCells, border = cfg.walkableRadius + 3;
    rcContext ctx(false);
    // Slope is judged once for all triangles; each tile then copies the marks of those it uses.
    // Triangles that are too steep keep area 0, which is not walkable.
    std::vector<unsigned char> allAreas(static_cast<std::size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), ntris * 3, allTris.data(), ntris,
                            allAreas.data());

    // Rounds up so that a partly filled last tile counts: 130 cells with a side of 64 give 3
    // tiles.
    const int tilesX = (cfg.width + side - 1) / side, tilesZ = (cfg.height + side - 1) / side;
    dtNavMeshParams np{};
    rcVcopy(np.orig, cfg.bmin);
    np.tileWidth = np.tileHeight = side * cfg.cs;
    np.maxTiles = tilesX * tilesZ;
    // Tile and polygon indices share 22 bits of a 32-bit reference, leaving the 10 that Detour
    // requires for its salt. Six tiles round up to 8 and take 3 bits, which leaves 1 << 19
    // polygons per tile.
    np.maxPolys = 1 << (22 - dtIlog2(dtNextPow2(static_cast<unsigned int>(np.maxTiles))));
    auto out = std::make_unique<RawMesh>();
    out->mesh = dtAllocNavMesh();
    out->mesh->init(&np);
    for (int tz = 0; tz < tilesZ; ++tz)
        for (int tx = 0; tx < tilesX; ++tx) {
            // The tile's grid grows by the border on all four sides, while its height range stays
            // that of the whole mesh. With side 64 and border 6, tile 1 runs from cell 58 to cell
            // 134, 76 cells wide.
            rcConfig t = cfg;
            t.borderSize = border;
            t.width = t.height = side + 2 * border;
            t.bmin[0] = cfg.bmin[0] + (tx * side - border) * cfg.cs;
            t.bmin[2] = cfg.bmin[2] + (tz * side - border) * cfg.cs;
            t.bmax[0] = cfg.bmin[0] + ((tx + 1) * side + border) * cfg.cs;
            t.bmax[2] = cfg.bmin[2] + ((tz + 1) * side + border) * cfg.cs;
            std::vector<int> tris;
            std::vector<unsigned char> areas;
            for (int i = 0; i < ntris; ++i) {
                const float* a = &verts[static_cast<std::size_t>(i) * 9];
                // Compares the triangle's bounding box with the tile, border included, in x and z
                // only.
                if (std::min({a[0], a[3], a[6]}) > t.bmax[0] || std::max({a[0], a[3], a[6]}) < t.bmin[0] ||
                    std::min({a[2], a[5], a[8]}) > t.bmax[2] || std::max({a[2], a[5], a[8]}) < t.bmin[2])
                    continue;
                tris.insert(tris.end(), {i * 3, i * 3 + 1, i * 3 + 2});
                areas.push_back(allAreas[i]);
            }
            // Skips before anything is allocated, so there is nothing to free.
            if (tris.empty()) continue;
            rcHeightfield* solid = rcAllocHeightfield();
            rcCreateHeightfield(&ctx, *solid, t.width, t.height, t.bmin, t.bmax, t.cs, t.ch);
            rcRasterizeTriangles(&ctx, verts.data(), ntris * 3, tris.data(), areas.data(),
                                 static_cast<int>(areas.size()), *solid, t.walkableClimb);
            // This filter must come first: it makes low obstacles walkable again and would undo
            // what the next two remove.
            rcFilterLowHangingWalkableObstacles(&ctx, t.walkableClimb, *solid);
            rcFilterLedgeSpans(&ctx, t.walkableHeight, t.walkableClimb, *solid);
            rcFilterWalkableLowHeightSpans(&ctx, t.walkableHeight, *solid);
            rcCompactHeightfield* chf = rcAllocCompactHeightfield();
            rcBuildCompactHeightfield(&ctx, t.walkableHeight, t.walkableClimb, *solid, *chf);
            rcFreeHeightField(solid);
            rcErodeWalkableArea(&ctx, t.walkableRadius, *chf);
            if (s.partition == engine::NavMeshPartition::Monotone) {
                rcBuildRegionsMonotone(&ctx, *chf, t.borderSize, t.minRegionArea, t.mergeRegionArea);
            } else {
                // Watershed regions grow from the distance field, so it has to exist first; the
                // monotone partition does without it.
                rcBuildDistanceField(&ctx, *chf);
                rcBuildRegions(&ctx, *chf, t.borderSize, t.minRegionArea, t.mergeRegionArea);
            }
            rcContourSet* contours = rcAllocContourSet();
            rcBuildContours(&ctx, *chf, t.maxSimplificationError, t.maxEdgeLen, *contours);
            rcPolyMesh* poly = rcAllocPolyMesh();
            rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
            // Without contours the polygon mesh stays empty, the tile is not added, and the frees
            // below still run.
            if (contours->nconts > 0) {
                rcBuildPolyMesh(&ctx, *contours, t.maxVertsPerPoly, *poly);
                rcBuildPolyMeshDetail(&ctx, *poly, *chf, t.detailSampleDist, t.detailSampleMaxError, *detail);
            }
            // Detour's default query filter passes only polygons with at least one flag set, so
            // walkable ones need a nonzero value here.
            for (int i = 0; i < poly->npolys; ++i)
                if (poly->areas[i] == RC_WALKABLE_AREA) {
                    poly->areas[i] = 0;
                    poly->flags[i] = 1;
                }
            if (poly->npolys > 0) {
                dtNavMeshCreateParams params{};
                params.verts = poly->verts;
                params.vertCount = poly->nverts;
                params.polys = poly->polys;
                params.polyAreas = poly->areas;
                params.polyFlags = poly->flags;
                params.polyCount = poly->npolys;
                params.nvp = poly->nvp;
                params.detailMeshes = detail->meshes;
                params.detailVerts = detail->verts;
                params.detailVertsCount = detail->nverts;
                params.detailTris = detail->tris;
                params.detailTriCount = detail->ntris;
                // These three are in world units, unlike the cell counts in the config.
                params.walkableHeight = s.agentHeight;
                params.walkableRadius = s.agentRadius;
                params.walkableClimb = s.agentClimb;
                params.tileX = tx;
                params.tileY = tz;
                // Recast has already taken the border off these bounds, so they match the tile
                // size given to the mesh; those in t still include it.
                rcVcopy(params.bmin, poly->bmin);
                rcVcopy(params.bmax, poly->bmax);
                params.cs = t.cs;
                params.ch = t.ch;
                params.buildBvTree = true;
                unsigned char* data = nullptr;
                int size = 0;
                dtCreateNavMeshData(&params, &data, &size);
                // Copied before addTile, which takes ownership of the data and writes links into
                // it.
                out->bytes.insert(out->bytes.end(), data, data + size);
                out->mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr);
                out->polygons += poly->npolys;
            }
            rcFreeCompactHeightfield(chf);
            rcFreeContourSet(contours);
            rcFreePolyMesh(poly);
            rcFreePolyMeshDetail(detail);
        }
    return out;
}

struct RawCrowd {
    std::unique_ptr<RawMesh> mesh;
    dtCrowd* crowd = dtAllocCrowd();

    explicit RawCrowd(std::unique_ptr<RawMesh> m) : mesh(std::move(m)) {
        // Room for 128 agents with a radius of at most 1. Init also fills in the avoidance
        // presets, so it must precede reading preset 0, the one agents from RawAgentParams use.
        crowd->init(128, 1.0f, mesh->mesh);
        dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
        avoid.adaptiveDivs = 5;
        avoid.adaptiveRings = 2;
        avoid.adaptiveDepth = 1;
        crowd->setObstacleAvoidanceParams(0, &avoid);
    }
    // The crowd is freed here, before the mesh member it refers to is destroyed.
    ~RawCrowd() { dtFreeCrowd(crowd); }
};

