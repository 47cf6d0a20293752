// Needs a display. What the frame leaves out must be what nobody sees: objects outside the
// camera's view and shadow casters outside the torch's cone are not drawn, and static
// geometry merged per material draws the very picture it drew unmerged.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "DisplaySupport.h"

namespace {

using display_support::Display;
using display_support::Picture;
using engine::Vec3;

// A camera at the origin looking along +Z with a shadowed torch on it, and a lit floor.
engine::Camera* Eye(engine::World& world, float torchRange = 10) {
    world.SceneSettings()["render"] = {{"grain", 0.0}};  // the grain changes every frame
    auto* cam = world.CreateObject("Eye")->AddComponent<engine::Camera>();
    cam->farClipPlane = 50;
    // A child of the camera, so it shares the camera's place and direction and follows when a test
    // moves the camera, as Furnish does.
    auto* torch = world.CreateObject("Torch", &cam->GetTransform())->AddComponent<engine::Light>();
    torch->type = engine::LightType::Spot;
    torch->spotAngle = 40;
    torch->range = torchRange;
    torch->shadows = true;
    torch->intensity = 4;
    return cam;
}

// The box is centred on the given point and reaches half its size to each side, so at z = 5 the
// default one spans 4.5 to 5.5. The size is applied as scale, and a negative component mirrors the
// box.
engine::MeshRenderer* Box(engine::World& world, Vec3 at, Vec3 size = {1, 1, 1}) {
    auto* r = world.CreateObject("Box")->AddComponent<engine::MeshRenderer>();
    r->GetTransform().SetPosition(at);
    r->GetTransform().SetLocalScale(size);
    return r;
}

TEST_F(Display, OnlyWhatTheCameraCanSeeIsDrawn) {
    struct Case {
        const char* where;
        Vec3 at;
        bool drawn;
    };
    // The box at z = 80 starts at 79.5, well past the far plane that Eye puts at 50. The last case
    // holds the culling to whole boxes: testing only the centre point could drop a box whose edge
    // still shows.
    const Case cases[] = {
        {"straight ahead", {0, 0, 5}, true},
        {"behind the camera", {0, 0, -5}, false},
        {"far to the left, outside the view", {-30, 0, 5}, false},
        {"above the view", {0, 30, 5}, false},
        {"beyond the far clip plane", {0, 0, 80}, false},
        {"half in the view at its edge", {5.5f, 0, 5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // A new world for each case holds exactly one box, so the counts below can only be 0 or 1
        // and drawn plus culled is 1.
        engine::World world;
        Eye(world);
        Box(world, c.at);
        Frames(world, 1);
        const engine::RenderStats& s = renderer.Stats();
        EXPECT_EQ(s.lit.objects, c.drawn ? 1 : 0);
        EXPECT_EQ(s.lit.culled, c.drawn ? 0 : 1);
        EXPECT_EQ(s.depth.objects, s.lit.objects) << "the depth pre-pass draws what the lit pass shades";
        // A box has six faces of two triangles each, hence 12.
        EXPECT_EQ(s.lit.triangles, c.drawn ? 12 : 0);
    }
}

TEST_F(Display, OnlyCastersInsideTheTorchsConeAndRangeGoIntoItsShadowMap) {
    struct Case {
        const char* where;
        Vec3 at;
        bool casts;  // castShadows
        bool inMap;
    };
    // The box beside the cone starts at x = 5.5. Even if the cone opened 40 degrees to each side,
    // at the box's back face, depth 5.5, it would reach only 5.5 * tan 40, about 4.6. The box at z
    // = 14 starts at 13.5, past the torch's range of 10.
    const Case cases[] = {
        {"in the cone", {0, 0, 5}, true, true},
        {"beside the cone", {6, 0, 5}, true, false},
        {"behind the torch", {0, 0, -4}, true, false},
        {"in the cone beyond the torch's range", {0, 0, 14}, true, false},
        {"in the cone but casting no shadow", {0, 0, 5}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        engine::World world;
        Eye(world);
        Box(world, c.at)->castShadows = c.casts;
        Frames(world, 1);
        const engine::RenderStats& s = renderer.Stats();
        // Without a shadow pass the zero counts expected below would hold for the wrong reason, so
        // the test stops here.
        ASSERT_TRUE(s.shadows);
        EXPECT_EQ(s.shadow.objects, c.inMap ? 1 : 0);
        EXPECT_EQ(s.shadow.drawCalls, c.inMap ? 1 : 0);
        // Only casters count as culled. A box with castShadows off is expected in neither count,
        // while one outside the cone is expected in this one.
        EXPECT_EQ(s.shadow.culled, c.casts && !c.inMap ? 1 : 0);
    }
}

// A room's worth of boxes in a few materials, some stretched, one mirrored, patterns on
// them, lit by the torch and a lamp: drawn as static (merged) and as moving objects.
void Furnish(engine::World& world, bool isStatic) {
    // A range of 14 from z = -1 reaches z = 13, past the end wall at z = 8, so the torch can light
    // the whole depth of the room.
    Eye(world, 14)->GetTransform().SetPosition({0, 1.2f, -1});
    auto* lamp = world.CreateObject("Lamp")->AddComponent<engine::Light>();
    lamp->GetTransform().SetPosition({1, 2.5f, 3});
    lamp->range = 6;
    lamp->intensity = 2;
    // Pattern colour and smoothness are the same for all three materials, so they differ only in
    // pattern and base colour, and boxes given the same one can be merged.
    auto material = [](engine::SurfacePattern pattern, engine::Color color) {
        engine::Material m;
        m.pattern = pattern;
        m.color = color;
        m.patternColor = {0.2f, 0.15f, 0.1f, 1};
        m.smoothness = 0.4f;
        return m;
    };
    const engine::Material floor = material(engine::SurfacePattern::Planks, {0.5f, 0.35f, 0.2f, 1});
    const engine::Material wall = material(engine::SurfacePattern::Wallpaper, {0.45f, 0.42f, 0.35f, 1});
    const engine::Material wood = material(engine::SurfacePattern::Wood, {0.4f, 0.25f, 0.15f, 1});
    // Returns the renderer so that a caller can still turn the box. The static flag is set before
    // any frame is drawn, so the first frame already sees the final set.
    auto add = [&](Vec3 at, Vec3 size, const engine::Material& m) {
        auto* r = Box(world, at, size);
        r->material = m;
        r->isStatic = isStatic;
        return r;
    };
    add({0, -0.1f, 4}, {8, 0.2f, 10}, floor);
    add({-3, 1.5f, 4}, {0.2f, 3, 10}, wall);
    add({3, 1.5f, 4}, {0.2f, 3, 10}, wall);
    add({0, 1.5f, 8}, {6, 3, 0.2f}, wall);
    add({0, 0.75f, 4}, {1.6f, 0.08f, 0.9f}, wood);
    // A negative scale reverses the winding of the triangles. Merging has to keep the faces
    // pointing outward, or this box would look different from its unmerged twin.
    add({-1.5f, 0.5f, 6}, {-0.8f, 1, 0.6f}, wood);  // mirrored
    add({1.5f, 0.4f, 5}, {0.6f, 0.8f, 0.6f}, wood)->GetTransform().SetRotation(engine::Math::Euler(0, 35, 0));
    add({0, 1, -10}, {1, 1, 1}, wood);  // behind the camera: the merged cell there is culled
}

TEST_F(Display, MergedStaticGeometryDrawsTheSamePictureAsUnmerged) {
    engine::World moving, still;
    Furnish(moving, false);
    Furnish(still, true);
    Frames(moving, 1);
    // Kept as a copy, because the renderer's stats describe the latest frame and the other world
    // is drawn next.
    const engine::RenderStats unmerged = renderer.Stats();
    const Picture a = Capture(moving, 1);
    Frames(still, 1);
    const engine::RenderStats merged = renderer.Stats();
    const Picture b = Capture(still, 1);
    ASSERT_FALSE(a.rgb.empty());
    ASSERT_EQ(a.rgb.size(), b.rgb.size());

    // Objects are counted per box even when several go out in one draw, so merging may lower the
    // draw calls but not this number.
    EXPECT_EQ(merged.lit.objects, unmerged.lit.objects) << "the same boxes are drawn";
    EXPECT_LT(merged.lit.drawCalls, unmerged.lit.drawCalls) << "in fewer draws";
    EXPECT_EQ(merged.lit.triangles, unmerged.lit.triangles);
    EXPECT_EQ(merged.lit.culled, 1) << "the far box's cell";

    // World positions worked out on the CPU may round differently in the last bit.
    int differing = 0, worst = 0;
    // Compares single colour bytes. A difference of 1 is ignored, and larger ones are allowed in
    // at most a thousandth of the bytes: for a 640 by 360 picture, 691 of 691200.
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        const int d = std::abs(a.rgb[i] - b.rgb[i]);
        worst = std::max(worst, d);
        if (d > 1) ++differing;
    }
    EXPECT_LE(differing, static_cast<int>(a.rgb.size() / 1000)) << "worst difference " << worst;
    EXPECT_GT(a.Brightness(0.3, 0.3, 0.7, 0.7), 0.03) << "a lit room, not a blank frame";
}

TEST_F(Display, ChangesToTheStaticSetShowInTheNextFrame) {
    struct Case {
        const char* change;
        void (*apply)(engine::MeshRenderer&);
        bool shows;  // the box is still where it was
    };
    // The first case is the control: it shows that the box is visible at the centre when nothing
    // is done to it.
    const Case cases[] = {
        {"nothing", [](engine::MeshRenderer&) {}, true},
        {"deactivated", [](engine::MeshRenderer& r) { r.GetGameObject().SetActive(false); }, false},
        {"disabled", [](engine::MeshRenderer& r) { r.SetEnabled(false); }, false},
        {"moved away", [](engine::MeshRenderer& r) { r.GetTransform().SetPosition({0, 0, -10}); }, false},
        {"turned red", [](engine::MeshRenderer& r) { r.material.color = {1, 0, 0, 1}; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        engine::World world;
        Eye(world)->backgroundColor = {0, 0, 1, 1};
        // Must come after Eye, whose render settings it replaces, and so it has to repeat the
        // grain. Vignette and fog are off because they could shift the blue that the background
        // check relies on.
        world.SceneSettings()["render"] = {{"grain", 0.0}, {"vignette", 0.0}, {"fogDensity", 0.0}};
        auto* sun = world.CreateObject("Sun")->AddComponent<engine::Light>();
        sun->type = engine::LightType::Directional;
        auto* box = Box(world, {0, 0, 4}, {2, 2, 1});
        box->isStatic = true;
        box->material.color = {0.8f, 0.8f, 0.8f, 1};
        // Spans x from 2.5 to 3.5, clear of the picture's centre. With it the cell is not empty
        // once the first box goes, so the cell has to be merged anew and not just dropped.
        Box(world, {3, 0, 4})->isStatic = true;  // another in the same cell stays
        // This frame merges the box as it was. Without it the change would already be part of the
        // first merge, and stale geometry could not show up.
        Frames(world, 1);
        c.apply(*box);
        const Picture p = Capture(world, 1);
        ASSERT_FALSE(p.rgb.empty());
        const unsigned char* centre = p.At(p.width / 2, p.height / 2);
        // Only the blue background passes: a grey box has even channels, so it cannot have blue
        // above 200 with red and green below 40, and a red box has little blue.
        const bool background = centre[2] > 200 && centre[0] < 40 && centre[1] < 40;
        EXPECT_EQ(!background, c.shows) << int(centre[0]) << " " << int(centre[1]) << " " << int(centre[2]);
        // A stale grey box would also count as showing, so the colour is checked too: red minus
        // green is near 0 for grey and large for red.
        if (std::string(c.change) == "turned red") {
            EXPECT_GT(centre[0] - centre[1], 60) << "grey was even";
        }
    }
}

TEST_F(Display, StaticGeometryIsMergedAgainOnlyWhenTheStaticSetChanges) {
    engine::World world;
    Eye(world);
    auto* a = Box(world, {0, 0, 4});
    auto* b = Box(world, {1.5f, 0, 4});
    auto* far = Box(world, {0, 0, 12});
    auto* farther = Box(world, {1.5f, 0, 12});  // shares the far box's cell
    for (auto* r : {a, b, far, farther}) r->isStatic = true;
    struct Step {
        const char* what;
        void (*apply)(engine::MeshRenderer& a, engine::MeshRenderer& far);
        int merged;  // cells merged in that frame
    };
    // The steps share one world and build on each other, so their order matters. The far box goes
    // from z = 12 to 12.1 and then 12.2: the first move costs one merge to take it out of its
    // cell, the second costs none.
    const Step steps[] = {
        {"the first frame merges both cells", [](engine::MeshRenderer&, engine::MeshRenderer&) {}, 2},
        {"nothing changed", [](engine::MeshRenderer&, engine::MeshRenderer&) {}, 0},
        {"the far box moves: its cell is merged without it",
         [](engine::MeshRenderer&, engine::MeshRenderer& f) { f.GetTransform().Translate({0, 0, 0.1f}); }, 1},
        {"it keeps moving: drawn on its own, nothing merged",
         [](engine::MeshRenderer&, engine::MeshRenderer& f) { f.GetTransform().Translate({0, 0, 0.1f}); }, 0},
        {"a near box turns red: its cell alone",
         [](engine::MeshRenderer& n, engine::MeshRenderer&) { n.material.color = {1, 0, 0, 1}; }, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.apply(*a, *far);
        Frames(world, 1);
        EXPECT_EQ(renderer.Stats().mergedCells, s.merged);
    }
    // Standing still again, the far box joins the merged geometry once more, in one frame.
    int merged = 0;
    // The frame in which the box rejoins is left open, so the merges are summed over 40 frames. A
    // total of 1 means it did rejoin and that no other frame merged anything.
    for (int i = 0; i < 40; ++i) {
        Frames(world, 1);
        merged += renderer.Stats().mergedCells;
    }
    EXPECT_EQ(merged, 1);
    // Drawn and culled together must still make four boxes: none was lost, or counted twice, in
    // passing between merged and separate drawing.
    EXPECT_EQ(renderer.Stats().lit.objects + renderer.Stats().lit.culled, 4);
}

}  // namespace
