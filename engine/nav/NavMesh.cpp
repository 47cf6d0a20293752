#include "engine/nav/NavMesh.h"

#include "engine/platform/Log.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Passes Recast's own complaints on to the game's log.
class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(true) {}

protected:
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
    ~Intermediates() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(contours);
        rcFreePolyMesh(poly);
        rcFreePolyMeshDetail(detail);
    }
};

constexpr unsigned short WalkFlag = 0x01;
// Keeps one build from asking for gigabytes: beyond this many cells a side the cells grow.
constexpr int MaxGridSide = 4096;

bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

}  // namespace

NavMesh::~NavMesh() {
    dtFreeNavMesh(mesh_);
    dtFree(data_);
}

std::unique_ptr<NavMesh> NavMesh::Build(const std::vector<Vec3>& triangles, const NavMeshSettings& settings,
                                        std::string* error) {
    const int nverts = static_cast<int>(triangles.size());
    const int ntris = nverts / 3;
    if (ntris == 0) {
        Fail(error, "no walkable geometry");
        return nullptr;
    }
    std::vector<float> verts(static_cast<std::size_t>(ntris) * 9);
    std::vector<int> tris(static_cast<std::size_t>(ntris) * 3);
    for (int i = 0; i < ntris * 3; ++i) {
        const Vec3& v = triangles[static_cast<std::size_t>(i)];
        verts[i * 3 + 0] = v.x;
        verts[i * 3 + 1] = v.y;
        verts[i * 3 + 2] = v.z;
        tris[i] = i;
    }

    rcConfig cfg{};
    cfg.cs = settings.EffectiveCellSize();
    cfg.ch = settings.EffectiveCellHeight();
    rcCalcBounds(verts.data(), ntris * 3, cfg.bmin, cfg.bmax);
    const float spanX = cfg.bmax[0] - cfg.bmin[0], spanZ = cfg.bmax[2] - cfg.bmin[2];
    if (!std::isfinite(spanX) || !std::isfinite(spanZ)) {
        Fail(error, "the geometry has vertices that are not finite");
        return nullptr;
    }
    const float widest = std::max(spanX, spanZ);
    if (widest / cfg.cs > MaxGridSide) {
        const float grown = widest / MaxGridSide;
        Log::Warning("Navigation mesh build: {:.0f} m of geometry; cell size raised from {} to {}", widest, cfg.cs, grown);
        cfg.ch *= grown / cfg.cs;
        cfg.cs = grown;
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    cfg.walkableSlopeAngle = settings.agentSlope;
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

    BuildContext ctx;
    Intermediates m;
    m.solid = rcAllocHeightfield();
    if (!m.solid || !rcCreateHeightfield(&ctx, *m.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        Fail(error, "out of memory for the height field");
        return nullptr;
    }
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), ntris * 3, tris.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), ntris * 3, tris.data(), areas.data(), ntris, *m.solid,
                              cfg.walkableClimb)) {
        Fail(error, "rasterising the geometry failed");
        return nullptr;
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *m.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *m.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *m.solid);

    m.chf = rcAllocCompactHeightfield();
    if (!m.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *m.solid, *m.chf)) {
        Fail(error, "building the compact height field failed");
        return nullptr;
    }
    rcFreeHeightField(m.solid);
    m.solid = nullptr;
    bool regions = rcErodeWalkableArea(&ctx, cfg.walkableRadius, *m.chf);
    if (regions && settings.partition == NavMeshPartition::Monotone)
        regions = rcBuildRegionsMonotone(&ctx, *m.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
    else if (regions)
        regions = rcBuildDistanceField(&ctx, *m.chf) &&
                  rcBuildRegions(&ctx, *m.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
    if (!regions) {
        Fail(error, "building the walkable regions failed");
        return nullptr;
    }
    m.contours = rcAllocContourSet();
    if (!m.contours || !rcBuildContours(&ctx, *m.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *m.contours)) {
        Fail(error, "tracing the region outlines failed");
        return nullptr;
    }
    m.poly = rcAllocPolyMesh();
    if (!m.poly || !rcBuildPolyMesh(&ctx, *m.contours, cfg.maxVertsPerPoly, *m.poly)) {
        Fail(error, "building the polygons failed");
        return nullptr;
    }
    m.detail = rcAllocPolyMeshDetail();
    if (!m.detail ||
        !rcBuildPolyMeshDetail(&ctx, *m.poly, *m.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *m.detail)) {
        Fail(error, "building the detail mesh failed");
        return nullptr;
    }
    if (m.poly->npolys == 0) {
        Fail(error, "no walkable surface is large enough for the agents");
        return nullptr;
    }
    if (m.poly->nverts >= 0xffff) {
        Fail(error, "the walkable surface has too many vertices for one tile");
        return nullptr;
    }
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
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentClimb;
    rcVcopy(params.bmin, m.poly->bmin);
    rcVcopy(params.bmax, m.poly->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        Fail(error, "Detour could not lay out the mesh");
        return nullptr;
    }
    std::unique_ptr<NavMesh> mesh(new NavMesh());
    mesh->data_ = data;
    mesh->size_ = size;
    mesh->settings_ = settings;
    mesh->polygons_ = m.poly->npolys;
    mesh->boundsMin_ = Vec3(m.poly->bmin[0], m.poly->bmin[1], m.poly->bmin[2]);
    mesh->boundsMax_ = Vec3(m.poly->bmax[0], m.poly->bmax[1], m.poly->bmax[2]);
    mesh->mesh_ = dtAllocNavMesh();
    if (!mesh->mesh_ || dtStatusFailed(mesh->mesh_->init(data, size, 0))) {
        Fail(error, "Detour could not load the mesh");
        return nullptr;
    }
    return mesh;
}

}  // namespace engine
