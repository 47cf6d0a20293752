// The renderer's reach tests without a window: boxes carried through transforms, a view's
// frustum, a light's range and cone, rooms seen through openings, and static geometry
// merged into world space.
#include "engine/render/Visibility.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace {

using engine::Aabb;
using engine::Mat4;
using engine::Vec3;

TEST(Visibility, BoundsFollowTranslationRotationAndScale) {
    struct Case {
        const char* name;
        Mat4 m;
        Vec3 min, max;
    };
    const Mat4 one(1);
    // All cases start from a box reaching 0.5 each way. Mirroring must still give min below max,
    // although the corners swap sides. Turned 45 degrees about y, the half-width in x and z grows
    // to 0.5 * 0.7071 + 0.5 * 0.7071 = 0.7071, while y stays 0.5.
    const Case cases[] = {
        {"moved", glm::translate(one, Vec3(1, 2, 3)), {0.5f, 1.5f, 2.5f}, {1.5f, 2.5f, 3.5f}},
        {"stretched", glm::scale(one, Vec3(4, 1, 2)), {-2, -0.5f, -1}, {2, 0.5f, 1}},
        {"mirrored", glm::scale(one, Vec3(-1, 1, 1)), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"turned 45 degrees", glm::rotate(one, glm::radians(45.f), Vec3(0, 1, 0)), {-0.7071f, -0.5f, -0.7071f},
         {0.7071f, 0.5f, 0.7071f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Aabb b = engine::TransformBounds(c.m, Vec3(-0.5f), Vec3(0.5f));
        for (int i = 0; i < 3; ++i) {
            // The expected values are rounded to four decimals, so exact comparison would fail for
            // the turned box.
            EXPECT_NEAR(b.min[i], c.min[i], 1e-4f);
            EXPECT_NEAR(b.max[i], c.max[i], 1e-4f);
        }
    }
}

TEST(Visibility, FrustumKeepsWhatTouchesTheViewOnly) {
    // Looking down GL's -Z from the origin, 90 degrees wide and high, 1 to 20 deep.
    const engine::Frustum f = engine::Frustum::FromViewProj(glm::perspective(glm::radians(90.f), 1.f, 1.f, 20.f));
    struct Case {
        const char* name;
        Vec3 centre;
        bool touches;
    };
    // Boxes are one unit wide, and at 90 degrees the view's half-width equals the depth. At depth
    // 5.5 the view reaches x = -5.5: the box at -5.3 has its inner side at -4.8 and touches, while
    // the one at -8 ends at -7.5 and does not. The box at depth 20.2 starts at 19.7, before the
    // far plane, but the one at 22 starts at 21.5.
    const Case cases[] = {
        {"ahead", {0, 0, -5}, true},
        {"behind", {0, 0, 5}, false},
        {"beyond the far plane", {0, 0, -22}, false},
        {"across the far plane", {0, 0, -20.2f}, true},
        {"left of the view", {-8, 0, -5}, false},
        {"at the left edge", {-5.3f, 0, -5}, true},
        {"above the view", {0, 8, -5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.Touches({c.centre - Vec3(0.5f), c.centre + Vec3(0.5f)}), c.touches);
    }
}

TEST(Visibility, LightsReachWithinRangeAndTheirCone) {
    struct Case {
        const char* name;
        bool spot;
        Vec3 centre;
        bool reaches;
    };
    // At the origin shining along +Z, range 10; as a spot 40 degrees wide.
    const Case cases[] = {
        {"point, near", false, {3, 0, 0}, true},
        {"point, behind", false, {0, 0, -3}, true},
        {"point, the box's edge inside the range", false, {10.3f, 0, 0}, true},
        {"point, beyond the range", false, {11, 0, 0}, false},
        {"spot, in the cone", true, {0, 0, 5}, true},
        {"spot, the box's edge in the cone", true, {2.2f, 0, 5}, true},
        {"spot, beside the cone", true, {4, 0, 5}, false},
        {"spot, behind", true, {0, 0, -3}, false},
        {"spot, in the cone beyond the range", true, {0, 0, 11}, false},
        {"spot, round the light itself", true, {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Aabb box{c.centre - Vec3(0.5f), c.centre + Vec3(0.5f)};
        // The angle is half the cone's width, 20 of 40 degrees. Point lights get the same
        // direction and angle but must ignore them, as the case behind the light shows.
        EXPECT_EQ(engine::LightReaches(Vec3(0), Vec3(0, 0, 1), 10, c.spot, glm::radians(20.f), box), c.reaches);
    }
}

TEST(Visibility, MergedGeometryIsInTheWorldWithEachObjectsPatternFrame) {
    engine::Mesh tri;
    tri.vertices = {{{0, 0, 0}, {0, 0, -1}, {0, 0}}, {{1, 0, 0}, {0, 0, -1}, {1, 0}}, {{0, 1, 0}, {0, 0, -1}, {0, 1}}};
    tri.indices = {0, 1, 2};
    engine::MergedMesh out;
    // Scale applies first, then the move: vertex 1 goes from (1, 0, 0) to (2, 0, 0) and then to
    // (7, 0, 0).
    const Mat4 placed = glm::scale(glm::translate(Mat4(1), Vec3(5, 0, 0)), Vec3(2, 3, 1));
    engine::AppendMerged(out, tri, placed, Vec3(2, 3, 1));
    const Mat4 mirrored = glm::scale(Mat4(1), Vec3(-1, 1, 1));
    // Appended to the same output, so this copy's vertices are 3 to 5 and its indices need an
    // offset.
    engine::AppendMerged(out, tri, mirrored, Vec3(-1, 1, 1));

    ASSERT_EQ(out.mesh.vertices.size(), 6u);
    // There is one pattern entry for each merged vertex, at the same index.
    ASSERT_EQ(out.pattern.size(), 6u);
    EXPECT_EQ(out.mesh.vertices[1].position, Vec3(7, 0, 0));
    EXPECT_EQ(out.mesh.vertices[2].position, Vec3(5, 3, 0));
    // 1 * 2 = 2, without the move of 5, so a pattern stays fixed to the object wherever it is
    // placed.
    EXPECT_EQ(out.pattern[1].position, Vec3(2, 0, 0)) << "object space times the object's size";
    EXPECT_EQ(out.pattern[2].normal, Vec3(0, 0, -1)) << "the object's own normal";
    // World normals must keep unit length even under uneven scale.
    EXPECT_NEAR(glm::length(out.mesh.vertices[0].normal), 1, 1e-6f);
    EXPECT_EQ(out.mesh.vertices[4].position, Vec3(-1, 0, 0));
    EXPECT_EQ(out.pattern[4].position, Vec3(1, 0, 0)) << "patterns scale by the size, not its sign";
    // The second copy's indices start after the first's, its winding turned round.
    const std::vector<std::uint32_t> indices{0, 1, 2, 3, 5, 4};
    EXPECT_EQ(out.mesh.indices, indices);
}

// Three rooms in a row along x (A, B, C: 4 m each, 3 m high), doors A-B at x 4 (z 1.5 to
// 2.5) and B-C at x 8 (z 3 to 3.8), a window from A out to the south, and room D above A
// with no way in.
engine::RoomLayout Rooms() {
    engine::RoomLayout l;
    l.rooms = 4;
    // The leading number is the room's index. Neighbouring boxes share a face exactly, with no gap
    // for the wall.
    l.boxes = {{0, {{0, 0, 0}, {4, 3, 4}}}, {1, {{4, 0, 0}, {8, 3, 4}}}, {2, {{8, 0, 0}, {12, 3, 4}}},
               {3, {{0, 3, 0}, {4, 6, 4}}}};
    // An opening names the two rooms it joins, with -1 for outside. Its box straddles the shared
    // face, as from x 3.9 to 4.1 around the wall at x 4.
    l.openings = {{0, 1, {{3.9f, 0, 1.5f}, {4.1f, 2.1f, 2.5f}}},
                  {1, 2, {{7.9f, 0, 3}, {8.1f, 2.1f, 3.8f}}},
                  {0, -1, {{1, 0.9f, -0.15f}, {2, 2.1f, 0.15f}}}};
    return l;
}

// One bit for each room index in Rooms(): room 0 is 1, room 3 is 8. Combined masks say that
// something belongs to several rooms.
constexpr engine::RoomMask A = 1, B = 2, C = 4, D = 8;

TEST(Visibility, PartsBelongToTheRoomsTheyReachInto) {
    struct Case {
        const char* name;
        Aabb box;
        engine::RoomMask rooms;
    };
    // Sharing only a face does not count: A's ceiling ends at y 3 where D begins, and belongs to A
    // alone. A box with no thickness still counts when it lies inside a room, and one reaching
    // past the rooms' boxes also gets Outside.
    const Case cases[] = {
        {"a chair in A", {{1, 0, 1}, {1.5f, 1, 1.5f}}, A},
        {"the wall between A and B", {{3.9f, 0, 0}, {4.1f, 3, 4}}, A | B},
        {"A's ceiling under D's floor", {{0, 2.9f, 0}, {4, 3, 4}}, A},
        {"D's floor over A's ceiling", {{0, 3, 0}, {4, 3.1f, 4}}, D},
        {"A's outer wall", {{0, 0, -0.15f}, {4, 3, 0.15f}}, A | engine::Outside},
        {"a flat picture on A's wall", {{0.05f, 1, 1}, {0.05f, 2, 2}}, A},
        {"a tree in the garden", {{2, 0, -6}, {3, 4, -5}}, engine::Outside},
    };
    const engine::RoomLayout layout = Rooms();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::RoomsOf(layout, c.box), c.rooms);
    }
}

TEST(Visibility, ViewsSeeRoomsThroughTheOpeningsInSight) {
    // GL's own conventions: looking from `eye` towards `at`, 90 degrees wide.
    struct Case {
        const char* name;
        Vec3 eye, at;
        bool everything;
        engine::RoomMask seen;
    };
    // In the out-of-line case the eye is at x 2, z 3.5 and the near door ends at z 2.5. A sight
    // line through it falls about 1 m over 2 m, so at x 8 it is near z 0.5 or lower, far from the
    // second door at z 3 to 3.8. B is seen, C is not.
    const Case cases[] = {
        {"from A along both doors", {2, 1.5f, 2}, {12, 1.5f, 3.2f}, false, A | B | C},
        {"from A away from the doors", {2, 1.5f, 2}, {-10, 1.5f, 2}, false, A},
        {"from A out of the window", {2, 1.5f, 2}, {1.5f, 1.5f, -10}, false, A | engine::Outside},
        {"the far door out of line with the near one", {2, 1.5f, 3.5f}, {12, 1.5f, 3.5f}, false, A | B},
        {"from C back through both doors", {11, 1.5f, 3.4f}, {0, 1.5f, 1.8f}, false, A | B | C},
        {"from the garden", {2, 1.5f, -8}, {2, 1.5f, 2}, true, 0},
    };
    const engine::RoomLayout layout = Rooms();
    // A near plane of 0.05 keeps doorways close to the eye from being cut away.
    const Mat4 proj = glm::perspective(glm::radians(90.f), 1.f, 0.05f, 60.f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mat4 viewProj = proj * glm::lookAt(c.eye, c.at, Vec3(0, 1, 0));
        const engine::RoomView view = engine::SeeRooms(layout, viewProj, c.eye);
        EXPECT_EQ(view.everything, c.everything);
        // An eye outside the rooms sets everything, and the room mask is then not compared.
        if (!c.everything) {
            EXPECT_EQ(view.seen, c.seen);
        }
    }
}

TEST(Visibility, ThingsInASeenRoomShowOnlyThroughItsOpening) {
    const engine::RoomLayout layout = Rooms();
    const Vec3 eye(2, 1.5f, 2);
    // The eye stands in the middle of A and looks straight along x, so the window, at x 2 or less,
    // is not in front of it and Outside stays unseen.
    const Mat4 viewProj = glm::perspective(glm::radians(90.f), 1.f, 0.05f, 60.f) *
                          glm::lookAt(eye, Vec3(12, 1.5f, 2), Vec3(0, 1, 0));
    const engine::RoomView view = engine::SeeRooms(layout, viewProj, eye);
    struct Case {
        const char* name;
        engine::RoomMask rooms;
        Aabb box;
        bool shows;
    };
    // The doorway spans z 1.5 to 2.5 at x 4, which widens to about 1 to 3 at x 6. The box at z 1.8
    // to 2.2 shows and the one at 3.6 to 3.9 is hidden, although B itself is seen. The last case
    // uses that hidden box with mask 0: without a room it must not be hidden by rooms.
    const Case cases[] = {
        {"in A, in view", A, {{3, 1, 3}, {3.5f, 1.5f, 3.5f}}, true},
        {"in B behind the doorway", B, {{6, 1, 1.8f}, {6.4f, 1.4f, 2.2f}}, true},
        {"in B beside the doorway, behind the wall", B, {{6, 1, 3.6f}, {6.4f, 1.4f, 3.9f}}, false},
        {"in D upstairs", D, {{2, 4, 2}, {3, 5, 3}}, false},
        {"outside", engine::Outside, {{6, 1, -3}, {7, 2, -2}}, false},
        {"a wall of A and B", A | B, {{3.9f, 0, 0}, {4.1f, 3, 4}}, true},
        {"not in any room's layout", 0, {{6, 1, 3.6f}, {6.4f, 1.4f, 3.9f}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be the same matrix that SeeRooms was given, since the visible part of an opening
        // depends on the view.
        EXPECT_EQ(view.Shows(c.rooms, c.box, viewProj), c.shows);
    }
}

TEST(Visibility, LampsLightTheRoomsTheyReachThroughOpenings) {
    struct Case {
        const char* name;
        Vec3 at;
        float range;
        engine::RoomMask lit;
    };
    // From (3, 2.5, 2) the door to B is about 1 m away and the window about 2.1 m, so range 2
    // lights B but not the outside. Range 10 in D would span the distance to A, yet D has no
    // opening and keeps its light. A lamp outside gives a mask with all bits set, so no room is
    // ruled out.
    const Case cases[] = {
        {"in A, too weak for any opening", {1, 2.5f, 3.5f}, 1, A},
        {"in A, into B through its door", {3, 2.5f, 2}, 2, A | B},
        {"in A, into B, C and out of the window", {3, 2.5f, 1}, 8, A | B | C | engine::Outside},
        {"in D, with no way out", {2, 4.5f, 2}, 10, D},
        {"in the garden", {2, 2, -5}, 4, ~engine::RoomMask(0)},
    };
    const engine::RoomLayout layout = Rooms();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::RoomsLit(layout, c.at, c.range), c.lit);
    }
}

}  // namespace
