#pragma once
// The answer to a path request: whether the goal can be reached and the corners of the
// way there.
#include "engine/math/Math.h"

#include <vector>

namespace engine {

enum class NavMeshPathStatus {
    Complete,  // the path ends at the goal (or the point of the mesh nearest to it)
    Partial,   // the goal cannot be reached; the path ends as close to it as the mesh allows
    Invalid,   // no path at all: no mesh, or a start or goal far from any walkable surface
};

struct NavMeshPath {
    NavMeshPathStatus status = NavMeshPathStatus::Invalid;
    std::vector<Vec3> corners;  // start first, then every turn, then the end

    // Length along the corners.
    float Length() const {
        float total = 0;
        for (std::size_t i = 1; i < corners.size(); ++i) total += glm::distance(corners[i - 1], corners[i]);
        return total;
    }
    void Clear() {
        status = NavMeshPathStatus::Invalid;
        corners.clear();
    }
};

}  // namespace engine
