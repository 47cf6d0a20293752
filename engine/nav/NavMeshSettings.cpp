/*
 * Reads a scene's navigation settings and works out the voxel sizes. FromScene decodes the block
 * over a copy of the defaults, then checks each number separately, so one bad value does not
 * discard the rest. A cell size of 0 passes that check and is resolved by the Effective functions.
 */
#include "engine/nav/NavMeshSettings.h"

#include "engine/platform/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

float NavMeshSettings::EffectiveCellSize() const {
    if (cellSize > 0) return cellSize;
    // A third of the radius keeps narrow doorways open without a huge grid.
    return std::max(agentRadius / 3.0f, 0.05f);
}

float NavMeshSettings::EffectiveCellHeight() const { return cellHeight > 0 ? cellHeight : EffectiveCellSize() * 0.5f; }

NavMeshSettings NavMeshSettings::FromScene(const Json& sceneSettings, const std::string& file) {
    NavMeshSettings s;
    if (!sceneSettings.is_object() || !sceneSettings.contains("navigation")) return s;
    ReadContext r;
    r.file = file;
    r.field = "settings.navigation";
    NavMeshSettings read = s;
    Codec<NavMeshSettings>::Read(sceneSettings["navigation"], read, r);

    // Values that would make the voxel grid meaningless fall back to the defaults.
    const NavMeshSettings defaults;
    auto keep = [&](float& v, float fallback, bool ok, const char* name) {
        // Infinity passes a test such as >= 0, so finiteness is checked separately.
        if (ok && std::isfinite(v)) return;
        Log::Error("{}: settings.navigation.{} = {} is out of range; using {}", file, name, v, fallback);
        v = fallback;
    };
    keep(read.agentRadius, defaults.agentRadius, read.agentRadius >= 0, "agentRadius");
    keep(read.agentHeight, defaults.agentHeight, read.agentHeight > 0, "agentHeight");
    keep(read.agentClimb, defaults.agentClimb, read.agentClimb >= 0, "agentClimb");
    keep(read.agentSlope, defaults.agentSlope, read.agentSlope >= 0 && read.agentSlope < 90, "agentSlope");
    keep(read.cellSize, defaults.cellSize, read.cellSize >= 0, "cellSize");
    keep(read.cellHeight, defaults.cellHeight, read.cellHeight >= 0, "cellHeight");
    return read;
}

}  // namespace engine
