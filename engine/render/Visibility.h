#pragma once
// The renderer's tests of what a view or a light can reach, and the merging of static
// geometry, kept apart from GL so they can be checked on their own.
#include "engine/assets/Mesh.h"
#include "engine/math/Math.h"

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

struct Aabb {
    Vec3 min{0}, max{0};
    Vec3 Centre() const { return (min + max) * 0.5f; }
    Vec3 Extent() const { return (max - min) * 0.5f; }
    void Grow(const Aabb& b) {
        min = glm::min(min, b.min);
        max = glm::max(max, b.max);
    }
};

// Local bounds carried through a matrix: the box round the moved box.
Aabb TransformBounds(const Mat4& m, const Vec3& localMin, const Vec3& localMax);

// The six planes of a view-projection matrix (GL clip space), pointing inwards.
struct Frustum {
    std::array<Vec4, 6> planes{};
    static Frustum FromViewProj(const Mat4& viewProj);
    // False only when the box lies wholly outside one plane (so it may let through a box
    // that misses a corner of the view; it never drops one that shows).
    bool Touches(const Aabb& box) const;
};

// Whether a light at `position` reaches a box: within `range` of it, and for a spot light
// (cosOuter < 1, along `dir`) inside the cone of half-angle acos(cosOuter) as well.
// Directional lights reach everything; the caller does not ask.
bool LightReaches(const Vec3& position, const Vec3& dir, float range, bool spot, float halfAngleRadians,
                  const Aabb& box);

// Rooms of a building as boxes and the openings between them as thin boxes (see
// RoomPortals.h). A set of rooms is a mask: bit i for room i, the top bit for the outside.
using RoomMask = std::uint64_t;
constexpr int MaxRooms = 63;
constexpr RoomMask Outside = 1ull << MaxRooms;

struct RoomLayout {
    struct Box {
        int room = 0;
        Aabb box;
    };
    struct Opening {
        int a = 0, b = -1;  // b < 0: the outside
        Aabb box;
    };
    int rooms = 0;  // at most MaxRooms; an empty layout leaves nothing out
    std::vector<Box> boxes;
    std::vector<Opening> openings;
    bool Empty() const { return rooms == 0; }
};

// The rooms a box reaches into (more than a sliver of it), and the outside as well when
// it is not wholly inside them: a wall belongs to the rooms on both its sides, an outer
// wall to the outside too.
RoomMask RoomsOf(const RoomLayout& layout, const Aabb& box);

// A part of the screen in GL's normalised coordinates (-1 to 1); empty when min > max.
struct ScreenRect {
    Vec2 min{1}, max{-1};
    bool Empty() const { return min.x >= max.x || min.y >= max.y; }
    bool Overlaps(const ScreenRect& o) const {
        return !Empty() && !o.Empty() && min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
};

// Where a box shows on screen: its corners' bounds, the whole screen when a corner lies
// behind the eye.
ScreenRect ScreenBounds(const Aabb& box, const Mat4& viewProj);

// What a view sees of the rooms: from the room the eye is in, through each opening in view
// into the room beyond, narrowed to the part of the screen the opening covers.
struct RoomView {
    bool everything = true;  // the eye is in no room (or there are none): nothing left out
    int eyeRoom = -1;
    RoomMask seen = 0;
    std::array<ScreenRect, MaxRooms + 1> rects{};  // by bit: where each seen room shows
    // Whether something that belongs to `rooms` and fills `box` can show.
    bool Shows(RoomMask rooms, const Aabb& box, const Mat4& viewProj) const;
};

RoomView SeeRooms(const RoomLayout& layout, const Mat4& viewProj, const Vec3& eye);

// The rooms a lamp at `at` with `range` can shine into: its own, and those beyond each
// opening within its range, on and on. A lamp in no room (or without rooms) lights all.
RoomMask RoomsLit(const RoomLayout& layout, const Vec3& at, float range);

// Vertices of static geometry merged into one mesh: in world space, with what the lit
// shader needs of each object's own frame for its patterns (the object-space position
// scaled by the object's size, and the object-space normal).
struct PatternVertex {
    Vec3 position;
    Vec3 normal;
};

struct MergedMesh {
    Mesh mesh;  // world-space positions, normals and tangents
    std::vector<PatternVertex> pattern;
};

// Appends `part` placed by `world` (scale `scale`, as the object's lossy scale) to `out`. A
// mirrored placement has its triangles turned round, so every merged triangle faces the
// same way as the unmerged one drew with its winding flipped.
void AppendMerged(MergedMesh& out, const Mesh& part, const Mat4& world, const Vec3& scale);

}  // namespace engine
