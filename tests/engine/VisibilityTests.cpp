// The renderer's reach tests without a window: boxes carried through transforms, a view's
// frustum, a light's range and cone, and static geometry merged into world space.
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
        EXPECT_EQ(engine::LightReaches(Vec3(0), Vec3(0, 0, 1), 10, c.spot, glm::radians(20.f), box), c.reaches);
    }
}

TEST(Visibility, MergedGeometryIsInTheWorldWithEachObjectsPatternFrame) {
    engine::Mesh tri;
    tri.vertices = {{{0, 0, 0}, {0, 0, -1}, {0, 0}}, {{1, 0, 0}, {0, 0, -1}, {1, 0}}, {{0, 1, 0}, {0, 0, -1}, {0, 1}}};
    tri.indices = {0, 1, 2};
    engine::MergedMesh out;
    const Mat4 placed = glm::scale(glm::translate(Mat4(1), Vec3(5, 0, 0)), Vec3(2, 3, 1));
    engine::AppendMerged(out, tri, placed, Vec3(2, 3, 1));
    const Mat4 mirrored = glm::scale(Mat4(1), Vec3(-1, 1, 1));
    engine::AppendMerged(out, tri, mirrored, Vec3(-1, 1, 1));

    ASSERT_EQ(out.mesh.vertices.size(), 6u);
    ASSERT_EQ(out.pattern.size(), 6u);
    EXPECT_EQ(out.mesh.vertices[1].position, Vec3(7, 0, 0));
    EXPECT_EQ(out.mesh.vertices[2].position, Vec3(5, 3, 0));
    EXPECT_EQ(out.pattern[1].position, Vec3(2, 0, 0)) << "object space times the object's size";
    EXPECT_EQ(out.pattern[2].normal, Vec3(0, 0, -1)) << "the object's own normal";
    EXPECT_NEAR(glm::length(out.mesh.vertices[0].normal), 1, 1e-6f);
    EXPECT_EQ(out.mesh.vertices[4].position, Vec3(-1, 0, 0));
    EXPECT_EQ(out.pattern[4].position, Vec3(1, 0, 0)) << "patterns scale by the size, not its sign";
    // The second copy's indices start after the first's, its winding turned round.
    const std::vector<std::uint32_t> indices{0, 1, 2, 3, 5, 4};
    EXPECT_EQ(out.mesh.indices, indices);
}

}  // namespace
