/*
 * Tests world-space boxes against a view's frustum, a light's range and cone, and a layout of
 * rooms joined by openings. RoomsOf gives a box its mask of rooms; SeeRooms walks from the eye's
 * room through the openings and gathers one screen rectangle for each room reached, and
 * RoomView::Shows compares the two. RoomsLit makes a similar walk for a lamp, by distance instead
 * of by screen. AppendMerged stands apart from these and bakes placed meshes into one.
 */
#include "engine/render/Visibility.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The matrix must be affine, since w is dropped. A box of half size 1 turned 45 degrees about z
// gets a half size of 0.707 + 0.707 = 1.414 along x and y.
Aabb TransformBounds(const Mat4& m, const Vec3& localMin, const Vec3& localMax) {
    const Vec3 c = (localMin + localMax) * 0.5f, e = (localMax - localMin) * 0.5f;
    const Vec3 centre = Vec3(m * Vec4(c, 1));
    // Each world axis spans the absolute sum of the local axes' reach along it.
    Vec3 extent(0);
    for (int axis = 0; axis < 3; ++axis) extent += glm::abs(Vec3(m[axis])) * e[axis];
    return {centre - extent, centre + extent};
}

Frustum Frustum::FromViewProj(const Mat4& vp) {
    // GLM indexes by column first, so a row is gathered across the four columns.
    auto row = [&](int i) { return Vec4(vp[0][i], vp[1][i], vp[2][i], vp[3][i]); };
    Frustum f;
    // Inside means -w <= x <= w, and likewise for y and z; each inequality gives one plane. The
    // planes are not normalised, so only the sign of a point's result counts, not its size.
    f.planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1), row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    return f;
}

bool Frustum::Touches(const Aabb& box) const {
    for (const Vec4& p : planes) {
        // The corner furthest along the plane's normal.
        const Vec3 far(p.x >= 0 ? box.max.x : box.min.x, p.y >= 0 ? box.max.y : box.min.y, p.z >= 0 ? box.max.z : box.min.z);
        if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0) return false;
    }
    return true;
}

// `dir` must have unit length. A position inside the box is its own nearest point, so the distance
// is 0.
bool LightReaches(const Vec3& position, const Vec3& dir, float range, bool spot, float halfAngle, const Aabb& box) {
    const Vec3 nearest = glm::clamp(position, box.min, box.max);
    if (glm::length(nearest - position) >= range) return false;
    if (!spot) return true;
    // The sphere round the box against the cone: the signed distance of its centre from the
    // cone's side, which never overstates (behind the tip it is less than the true one).
    const Vec3 v = box.Centre() - position;
    const float radius = glm::length(box.Extent());
    const float along = glm::dot(v, dir);
    const float across = glm::length(v - along * dir);
    // With a half-angle of 30 degrees and a centre 10 along and 8 across, this is 6.93 - 5 = 1.93:
    // a box of radius 2 is reached, one of radius 1 is not.
    return across * std::cos(halfAngle) - along * std::sin(halfAngle) < radius;
}

RoomMask RoomsOf(const RoomLayout& layout, const Aabb& box) {
    // A flat part (a picture, a decal) still has a little depth to be inside something.
    const Vec3 size = glm::max(box.max - box.min, Vec3(0.01f));
    const Vec3 centre = box.Centre();
    const Vec3 lo = centre - size * 0.5f, hi = centre + size * 0.5f;
    // A box 1 thick must reach more than 0.01 into a room, one 0.01 thick more than half its
    // depth, so merely touching a room's face does not count.
    const Vec3 sliver = glm::min(size * 0.5f, Vec3(0.01f));
    RoomMask rooms = 0;
    float inside = 0;
    for (const RoomLayout::Box& b : layout.boxes) {
        const Vec3 overlap = glm::min(hi, b.box.max) - glm::max(lo, b.box.min);
        if (overlap.x <= sliver.x || overlap.y <= sliver.y || overlap.z <= sliver.z) continue;
        rooms |= 1ull << b.room;
        inside += overlap.x * overlap.y * overlap.z;
    }
    // The 2% slack absorbs rounding and skipped slivers. The volumes are summed, so the layout's
    // boxes must not overlap, or the shared part counts twice.
    if (inside < 0.98f * size.x * size.y * size.z) rooms |= Outside;
    return rooms;
}

ScreenRect ScreenBounds(const Aabb& box, const Mat4& viewProj) {
    ScreenRect r;
    for (int i = 0; i < 8; ++i) {
        const Vec4 corner((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                          (i & 4) ? box.max.z : box.min.z, 1);
        const Vec4 clip = viewProj * corner;
        // Dividing by a w near zero or negative would throw the corner far off or mirror it.
        if (clip.w <= 1e-4f) return {Vec2(-1), Vec2(1)};
        const Vec2 ndc = Vec2(clip) / clip.w;
        r.min = i == 0 ? ndc : glm::min(r.min, ndc);
        r.max = i == 0 ? ndc : glm::max(r.max, ndc);
    }
    // A box wholly off screen comes out empty: x from 1.2 to 1.5 becomes min 1.2, max 1.
    r.min = glm::max(r.min, Vec2(-1));
    r.max = glm::min(r.max, Vec2(1));
    return r;
}

namespace {

int BitOf(int room) { return room < 0 ? MaxRooms : room; }

bool Contains(const ScreenRect& outer, const ScreenRect& inner) {
    return !outer.Empty() && outer.min.x <= inner.min.x && outer.min.y <= inner.min.y && outer.max.x >= inner.max.x &&
           outer.max.y >= inner.max.y;
}

// The room a point is in; -1 for none.
int RoomAt(const RoomLayout& layout, const Vec3& p) {
    // The upper faces are excluded, so a point on a face shared by two rooms belongs to one of
    // them only.
    for (const RoomLayout::Box& b : layout.boxes)
        if (glm::all(glm::greaterThanEqual(p, b.box.min)) && glm::all(glm::lessThan(p, b.box.max))) return b.room;
    return -1;
}

}  // namespace

RoomView SeeRooms(const RoomLayout& layout, const Mat4& viewProj, const Vec3& eye) {
    RoomView view;
    view.eyeRoom = RoomAt(layout, eye);
    if (view.eyeRoom < 0) return view;
    view.everything = false;
    const Frustum frustum = Frustum::FromViewProj(viewProj);
    struct Step {
        int room;
        ScreenRect rect;
    };
    std::vector<Step> todo{{view.eyeRoom, {Vec2(-1), Vec2(1)}}};
    // Each step widens a room's part of the screen, so the walk ends; the cap is a guard
    // against a layout that would make it long.
    for (int steps = 0; !todo.empty() && steps < 4096; ++steps) {
        const Step step = todo.back();
        todo.pop_back();
        // Holds the bounds of all the ways into this room so far, which may cover more than the
        // openings themselves.
        ScreenRect& seen = view.rects[static_cast<std::size_t>(BitOf(step.room))];
        if (seen.Empty()) {
            seen = step.rect;
        } else {
            seen.min = glm::min(seen.min, step.rect.min);
            seen.max = glm::max(seen.max, step.rect.max);
        }
        view.seen |= 1ull << BitOf(step.room);
        for (const RoomLayout::Opening& o : layout.openings) {
            if (o.a != step.room && o.b != step.room) continue;
            const int beyond = o.a == step.room ? o.b : o.a;
            // Must come before ScreenBounds, which would give an opening behind the eye the whole
            // screen.
            if (!frustum.Touches(o.box)) continue;
            const ScreenRect on = ScreenBounds(o.box, viewProj);
            ScreenRect through{glm::max(on.min, step.rect.min), glm::min(on.max, step.rect.max)};
            // Going back through the same opening adds nothing new and stops here. The outside is
            // walked like a room, so a view can leave by one window and enter by another.
            if (through.Empty() || Contains(view.rects[static_cast<std::size_t>(BitOf(beyond))], through)) continue;
            todo.push_back({beyond, through});
        }
    }
    return view;
}

RoomMask RoomsLit(const RoomLayout& layout, const Vec3& at, float range) {
    const int own = RoomAt(layout, at);
    if (own < 0) return ~RoomMask(0);
    RoomMask reached = 1ull << own;
    std::vector<int> todo{own};
    while (!todo.empty()) {
        const int room = todo.back();
        todo.pop_back();
        for (const RoomLayout::Opening& o : layout.openings) {
            if (o.a != room && o.b != room) continue;
            const int beyond = o.a == room ? o.b : o.a;
            const RoomMask bit = 1ull << BitOf(beyond);
            if (reached & bit) continue;
            // Measured straight from the lamp, not along the path through the openings.
            if (glm::length(glm::clamp(at, o.box.min, o.box.max) - at) >= range) continue;
            reached |= bit;
            // Unlike in SeeRooms, the walk ends at the outside: light does not come back in
            // through another opening.
            if (beyond >= 0) todo.push_back(beyond);
        }
    }
    return reached;
}

// `viewProj` must be the matrix given to SeeRooms, as the rectangles are in its screen
// coordinates. An empty mask means no known room, so the box is kept.
bool RoomView::Shows(RoomMask rooms, const Aabb& box, const Mat4& viewProj) const {
    if (everything || rooms == 0) return true;
    RoomMask candidates = rooms & seen;
    if (!candidates) return false;
    const ScreenRect on = ScreenBounds(box, viewProj);
    for (int bit = 0; bit <= MaxRooms; ++bit)
        if ((candidates >> bit) & 1u && rects[static_cast<std::size_t>(bit)].Overlaps(on)) return true;
    return false;
}

void AppendMerged(MergedMesh& out, const Mesh& part, const Mat4& world, const Vec3& scale) {
    const glm::mat3 lin(world);
    // The inverse transpose keeps normals perpendicular to their surface under uneven scale.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(lin));
    const bool mirrored = glm::determinant(lin) < 0;
    const Vec3 patternScale = glm::abs(scale);
    // The part's indices count from its own first vertex, so they are shifted by what `out` held
    // before.
    const auto base = static_cast<std::uint32_t>(out.mesh.vertices.size());
    for (const MeshVertex& v : part.vertices) {
        MeshVertex w = v;
        w.position = Vec3(world * Vec4(v.position, 1));
        const Vec3 n = normalMatrix * v.normal;
        const float len = glm::length(n);
        // A zero normal stays as it is instead of becoming NaN.
        w.normal = len > 1e-20f ? n / len : n;
        w.tangent = Vec4(lin * Vec3(v.tangent), v.tangent.w);
        out.mesh.vertices.push_back(w);
        // Pushed together with the vertex, so entry i of both arrays describes the same vertex.
        out.pattern.push_back({v.position * patternScale, v.normal});
    }
    for (std::size_t i = 0; i + 2 < part.indices.size(); i += 3) {
        const std::uint32_t a = part.indices[i], b = part.indices[i + 1], c = part.indices[i + 2];
        if (mirrored)
            out.mesh.indices.insert(out.mesh.indices.end(), {base + a, base + c, base + b});
        else
            out.mesh.indices.insert(out.mesh.indices.end(), {base + a, base + b, base + c});
    }
}

}  // namespace engine
