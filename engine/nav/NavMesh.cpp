/*
 * Turns a list of world-space triangles into a tiled Detour mesh. Build copies the triangles into
 * Recast's arrays, converts the agent's measurements to cells, marks walkable slopes and lays a
 * grid of square tiles over the bounds. BuildTile then takes each tile through Recast's stages,
 * from height field to regions, outlines and polygons, and packs the result for Detour. A tile
 * with nothing walkable is skipped, while a real failure abandons the whole build with a reason.
 * The finished mesh owns the tile data and keeps a separate copy of the bytes for comparison.
 */
#include "engine/nav/NavMesh.h"

#include "engine/platform/Log.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <DetourCommon.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

// Passes Recast's own complaints on to the game's log.
class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(true) {}

protected:
    // Progress messages are dropped; only errors and warnings reach the log.
    void doLog(const rcLogCategory category, const char* msg, const int) override {
        if (category == RC_LOG_ERROR) Log::Error("Navigation mesh build: {}", msg);
        else if (category == RC_LOG_WARNING) Log::Warning("Navigation mesh build: {}", msg);
    }
};

// Owners for Recast's intermediate results.
struct Intermediates {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* poly = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    // Runs on every way out of BuildTile, including early failures. Pointers not yet filled are
    // null, which the Recast free functions accept.
    ~Intermediates() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(contours);
        rcFreePolyMesh(poly);
        rcFreePolyMeshDetail(detail);
    }
};

// Set on polygons an agent may use; Detour's query filters select polygons by such flag bits.
constexpr unsigned short WalkFlag = 0x01;
// Keeps one build from asking for gigabytes: beyond this many cells a side the cells grow.
constexpr int MaxGridSide = 4096;

// Returns false so that a bool function can report and leave in one statement; `error` may be
// null.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// The scene's triangles as Recast takes them, with which are walkable and each one's extent
// on the ground, for picking out the ones a tile needs.
struct Geometry {
    std::vector<float> verts;
    std::vector<int> tris;
    // One entry per triangle; 0 means not walkable. Such triangles are still rasterised, so walls
    // and steep slopes block the space they fill.
    std::vector<unsigned char> areas;
    std::vector<std::array<float, 4>> extents;  // min x, min z, max x, max z
};

// One tile's Detour data (null with nothing walkable in the tile); false on failure.
bool BuildTile(BuildContext& ctx, const Geometry& g, const rcConfig& tile, const NavMeshSettings& settings, int tx,
               int ty, int maxPolys, unsigned char** data, int* size, int* polygons, std::string* error) {
    *data = nullptr;
    *size = 0;
    *polygons = 0;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    for (std::size_t i = 0; i < g.extents.size(); ++i) {
        const auto& e = g.extents[i];
        // Compares ground rectangles only, so a triangle may be kept without really crossing the
        // tile. One that merely touches the edge is kept too, and a large floor triangle goes to
        // each tile it overlaps.
        if (e[0] > tile.bmax[0] || e[2] < tile.bmin[0] || e[1] > tile.bmax[2] || e[3] < tile.bmin[2]) continue;
        // The indices still point into the shared vertex array, so no vertices are copied per
        // tile.
        tris.insert(tris.end(), {g.tris[i * 3], g.tris[i * 3 + 1], g.tris[i * 3 + 2]});
        areas.push_back(g.areas[i]);
    }
    if (tris.empty()) return true;
    const int ntris = static_cast<int>(areas.size());
    const int nverts = static_cast<int>(g.verts.size() / 3);

    Intermediates m;
    m.solid = rcAllocHeightfield();
    if (!m.solid ||
        !rcCreateHeightfield(&ctx, *m.solid, tile.width, tile.height, tile.bmin, tile.bmax, tile.cs, tile.ch))
        return Fail(error, "out of memory for the height field");
    if (!rcRasterizeTriangles(&ctx, g.verts.data(), nverts, tris.data(), areas.data(), ntris, *m.solid,
                              tile.walkableClimb))
        return Fail(error, "rasterising the geometry failed");
    // These filters work on the solid spans, before the compact field is made from them. Low
    // obstacles are made walkable first, so that the ledge and headroom filters can still reject
    // spans the first one accepted.
    rcFilterLowHangingWalkableObstacles(&ctx, tile.walkableClimb, *m.solid);
    rcFilterLedgeSpans(&ctx, tile.walkableHeight, tile.walkableClimb, *m.solid);
    rcFilterWalkableLowHeightSpans(&ctx, tile.walkableHeight, *m.solid);

    m.chf = rcAllocCompactHeightfield();
    if (!m.chf || !rcBuildCompactHeightfield(&ctx, tile.walkableHeight, tile.walkableClimb, *m.solid, *m.chf))
        return Fail(error, "building the compact height field failed");
    // No longer needed once the compact field exists, and freeing it here lowers peak memory. The
    // pointer must be cleared or the destructor would free it again.
    rcFreeHeightField(m.solid);
    m.solid = nullptr;
    // Pulls the walkable area in from walls and drops by the agent's radius, so a path for the
    // agent's centre keeps its body clear. `regions` carries success along: after a failure the
    // later steps are skipped.
    bool regions = rcErodeWalkableArea(&ctx, tile.walkableRadius, *m.chf);
    if (regions && settings.partition == NavMeshPartition::Monotone)
        regions = rcBuildRegionsMonotone(&ctx, *m.chf, tile.borderSize, tile.minRegionArea, tile.mergeRegionArea);
    else if (regions)
        regions = rcBuildDistanceField(&ctx, *m.chf) &&
                  rcBuildRegions(&ctx, *m.chf, tile.borderSize, tile.minRegionArea, tile.mergeRegionArea);
    if (!regions) return Fail(error, "building the walkable regions failed");
    m.contours = rcAllocContourSet();
    if (!m.contours || !rcBuildContours(&ctx, *m.chf, tile.maxSimplificationError, tile.maxEdgeLen, *m.contours))
        return Fail(error, "tracing the region outlines failed");
    // No outlines means nothing walkable survived here, which is a success with null data, not an
    // error.
    if (m.contours->nconts == 0) return true;
    m.poly = rcAllocPolyMesh();
    if (!m.poly || !rcBuildPolyMesh(&ctx, *m.contours, tile.maxVertsPerPoly, *m.poly))
        return Fail(error, "building the polygons failed");
    m.detail = rcAllocPolyMeshDetail();
    if (!m.detail ||
        !rcBuildPolyMeshDetail(&ctx, *m.poly, *m.chf, tile.detailSampleDist, tile.detailSampleMaxError, *m.detail))
        return Fail(error, "building the detail mesh failed");
    if (m.poly->npolys == 0) return true;
    // Recast's 16-bit vertex indices reserve 0xffff as "none", and maxPolys is what the polygon
    // references can address.
    if (m.poly->nverts >= 0xffff || m.poly->npolys > maxPolys)
        return Fail(error, "the walkable surface is too detailed for one tile");
    // Recast's walkable marker becomes area 0 plus the walk flag. Without a flag, a polygon would
    // be passed over by Detour's filters.
    for (int i = 0; i < m.poly->npolys; ++i) {
        if (m.poly->areas[i] == RC_WALKABLE_AREA) {
            m.poly->areas[i] = 0;
            m.poly->flags[i] = WalkFlag;
        }
    }

    dtNavMeshCreateParams params{};
    params.verts = m.poly->verts;
    params.vertCount = m.poly->nverts;
    params.polys = m.poly->polys;
    params.polyAreas = m.poly->areas;
    params.polyFlags = m.poly->flags;
    params.polyCount = m.poly->npolys;
    params.nvp = m.poly->nvp;
    params.detailMeshes = m.detail->meshes;
    params.detailVerts = m.detail->verts;
    params.detailVertsCount = m.detail->nverts;
    params.detailTris = m.detail->tris;
    params.detailTriCount = m.detail->ntris;
    // Detour takes these in world units, unlike the cell counts in `tile`.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentClimb;
    params.tileX = tx;
    params.tileY = ty;
    params.tileLayer = 0;
    // The polygon mesh's own bounds, from which Recast has already removed the border; `tile.bmin`
    // still includes it.
    rcVcopy(params.bmin, m.poly->bmin);
    rcVcopy(params.bmax, m.poly->bmax);
    params.cs = tile.cs;
    params.ch = tile.ch;
    params.buildBvTree = true;
    // On success `data` is a block from Detour's allocator that the caller must hand to a mesh or
    // free with dtFree.
    if (!dtCreateNavMeshData(&params, data, size)) return Fail(error, "Detour could not lay out the mesh");
    *polygons = m.poly->npolys;
    return true;
}

}  // namespace

NavMesh::~NavMesh() { dtFreeNavMesh(mesh_); }

std::unique_ptr<NavMesh> NavMesh::Build(const std::vector<Vec3>& triangles, const NavMeshSettings& settings,
                                        std::string* error) {
    // Leftover vertices that do not complete a triangle are ignored: 7 vertices give 2 triangles.
    const int ntris = static_cast<int>(triangles.size() / 3);
    if (ntris == 0) {
        Fail(error, "no walkable geometry");
        return nullptr;
    }
    Geometry g;
    g.verts.resize(static_cast<std::size_t>(ntris) * 9);
    g.tris.resize(static_cast<std::size_t>(ntris) * 3);
    for (int i = 0; i < ntris * 3; ++i) {
        const Vec3& v = triangles[static_cast<std::size_t>(i)];
        g.verts[i * 3 + 0] = v.x;
        g.verts[i * 3 + 1] = v.y;
        g.verts[i * 3 + 2] = v.z;
        // Vertices are not shared between triangles, so each index is simply its own position.
        g.tris[i] = i;
    }

    rcConfig cfg{};
    cfg.cs = settings.EffectiveCellSize();
    cfg.ch = settings.EffectiveCellHeight();
    rcCalcBounds(g.verts.data(), ntris * 3, cfg.bmin, cfg.bmax);
    const float spanX = cfg.bmax[0] - cfg.bmin[0], spanZ = cfg.bmax[2] - cfg.bmin[2];
    // Infinite bounds would make the cell counts below meaningless.
    if (!std::isfinite(spanX) || !std::isfinite(spanZ) || !std::isfinite(cfg.bmax[1] - cfg.bmin[1])) {
        Fail(error, "the geometry has vertices that are not finite");
        return nullptr;
    }
    const float widest = std::max(spanX, spanZ);
    // For example, 8192 m at 0.5 m cells would be 16384 cells a side; the cell size becomes 8192 /
    // 4096 = 2 m and the cell height is multiplied by 4 to keep the proportions. This must come
    // before the conversions to cells below.
    if (widest / cfg.cs > MaxGridSide) {
        const float grown = widest / MaxGridSide;
        Log::Warning("Navigation mesh build: {:.0f} m of geometry; cell size raised from {} to {}", widest, cfg.cs, grown);
        cfg.ch *= grown / cfg.cs;
        cfg.cs = grown;
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    cfg.walkableSlopeAngle = settings.agentSlope;
    // Rounded against the agent, so the mesh never promises more than it can do. With 0.2 m cells
    // 0.15 m high, a height of 2 m becomes 14 cells, a climb of 0.4 m becomes 2 and a radius of
    // 0.5 m becomes 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(settings.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;      // islands smaller than this many cells are dropped
    cfg.mergeRegionArea = 20 * 20;  // regions smaller than this are merged into neighbours
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    // Each tile reads a border of cells around it, so that its edges meet its neighbours'.
    cfg.tileSize = TileCells;
    // Erosion also eats inward from the edge of a tile's grid, so the border has to be wider than
    // the radius or gaps would open between tiles.
    cfg.borderSize = cfg.walkableRadius + 3;

    BuildContext ctx;
    g.areas.assign(static_cast<std::size_t>(ntris), 0);
    // Only sets the area of triangles whose slope is within the limit; the rest keep the 0
    // assigned above.
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), ntris * 3, g.tris.data(), ntris,
                            g.areas.data());
    g.extents.resize(static_cast<std::size_t>(ntris));
    for (int i = 0; i < ntris; ++i) {
        // Nine floats per triangle: x is at 0, 3 and 6, z at 2, 5 and 8.
        const float* a = &g.verts[i * 9];
        g.extents[i] = {std::min({a[0], a[3], a[6]}), std::min({a[2], a[5], a[8]}), std::max({a[0], a[3], a[6]}),
                        std::max({a[2], a[5], a[8]})};
    }

    // Rounded up so that a partial tile covers the remainder: 300 cells need 3 tiles.
    const int tilesX = (cfg.width + TileCells - 1) / TileCells, tilesZ = (cfg.height + TileCells - 1) / TileCells;
    const int tileBits = static_cast<int>(dtIlog2(dtNextPow2(static_cast<unsigned int>(tilesX * tilesZ))));
    if (tileBits > 14) {  // 32-bit polygon references: tiles, polygons and a salt share them
        Fail(error, "the geometry is too large for the navigation mesh");
        return nullptr;
    }
    dtNavMeshParams meshParams{};
    rcVcopy(meshParams.orig, cfg.bmin);
    meshParams.tileWidth = meshParams.tileHeight = TileCells * cfg.cs;
    meshParams.maxTiles = tilesX * tilesZ;
    // Tiles and polygons share 22 bits, leaving the 10 that Detour requires for the salt. 100
    // tiles need 7 bits, which leaves 15, or 32768 polygons a tile.
    meshParams.maxPolys = 1 << (22 - tileBits);
    // Held by the unique_ptr from the start, so each early return below also frees the Detour mesh
    // and the tiles added so far.
    std::unique_ptr<NavMesh> mesh(new NavMesh());
    mesh->settings_ = settings;
    mesh->boundsMin_ = Vec3(cfg.bmin[0], cfg.bmin[1], cfg.bmin[2]);
    mesh->boundsMax_ = Vec3(cfg.bmax[0], cfg.bmax[1], cfg.bmax[2]);
    mesh->mesh_ = dtAllocNavMesh();
    if (!mesh->mesh_ || dtStatusFailed(mesh->mesh_->init(&meshParams))) {
        Fail(error, "Detour could not set up the mesh");
        return nullptr;
    }

    const float tileSide = TileCells * cfg.cs, border = cfg.borderSize * cfg.cs;
    // The fixed order of tiles also fixes the order of the bytes in Data().
    for (int tz = 0; tz < tilesZ; ++tz)
        for (int tx = 0; tx < tilesX; ++tx) {
            rcConfig tile = cfg;
            tile.width = tile.height = TileCells + 2 * cfg.borderSize;
            // Grown by the border on all four sides; the height range stays that of the whole
            // scene. With 0.25 m cells and a border of 6, tile 1 runs from 30.5 m to 65.5 m past
            // the minimum, which is 35 m or 140 cells.
            tile.bmin[0] = cfg.bmin[0] + tx * tileSide - border;
            tile.bmin[2] = cfg.bmin[2] + tz * tileSide - border;
            tile.bmax[0] = cfg.bmin[0] + (tx + 1) * tileSide + border;
            tile.bmax[2] = cfg.bmin[2] + (tz + 1) * tileSide + border;
            unsigned char* data = nullptr;
            int size = 0, polygons = 0;
            if (!BuildTile(ctx, g, tile, settings, tx, tz, meshParams.maxPolys, &data, &size, &polygons, error))
                return nullptr;
            if (!data) continue;
            // Copied before addTile, which writes its links between polygons into the same block.
            mesh->bytes_.insert(mesh->bytes_.end(), data, data + size);
            if (dtStatusFailed(mesh->mesh_->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
                // Detour takes ownership only when addTile succeeds, so a refused block is freed
                // here.
                dtFree(data);
                Fail(error, "Detour could not load the mesh");
                return nullptr;
            }
            mesh->polygons_ += polygons;
            ++mesh->tiles_;
        }
    // Each tile may succeed and still be empty, for instance when every surface is too steep or
    // too small, so the total is checked at the end.
    if (mesh->polygons_ == 0) {
        Fail(error, "no walkable surface is large enough for the agents");
        return nullptr;
    }
    return mesh;
}

}  // namespace engine
