// Needs a display. glTF models drawn: a textured quad shows its picture the right way
// round, a normal map tilts the lit surface the way its tangent says, and a skinned strip
// follows its bone.
#include "engine/assets/Model.h"
#include "engine/import/ModelPlacement.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/scene/Assets.h"
#include "support/GltfFile.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>

#include "DisplaySupport.h"

namespace {

using display_support::Display;
using display_support::Picture;
using engine::Json;
using engine::Vec3;

class ModelDisplay : public Display {
protected:
    void SetUp() override {
        Display::SetUp();
        std::filesystem::create_directories(dir.File("models"));
        engine::Assets::SetRoot(dir.Path());
    }
    void TearDown() override {
        engine::Assets::SetRoot(testing_support::ShippedAssets());
        Display::TearDown();
    }

    // A camera at z 3 looking back along -Z at the origin, with a light beside it.
    void Viewer(engine::World& world) {
        auto* eye = world.CreateObject("Eye");
        eye->GetTransform().SetPosition({0, 0, 3});
        eye->GetTransform().SetEulerAngles({0, 180, 0});
        auto* cam = eye->AddComponent<engine::Camera>();
        cam->fieldOfView = 50;
        cam->backgroundColor = engine::Color(0, 0, 0, 1);
        auto* light = eye->AddComponent<engine::Light>();
        light->type = engine::LightType::Directional;
        light->intensity = 2;
    }

    void Place(engine::World& world, const std::string& name) {
        auto model = engine::Model::Load(name);
        ASSERT_TRUE(model);
        engine::PlacedModel placed;
        engine::ModelPlacement::Place(*world.CreateObject("At"), *model, placed);
    }
};

// A 2 x 2 quad facing glTF's +Z with an 8 x 8 texture made by `pixel` (x, y, rgb) in the
// material's `slot` ("baseColorTexture" or "normalTexture").
template <class Pixel>
testing_support::GltfFile TexturedQuad(Pixel pixel, const char* slot) {
    testing_support::GltfFile f;
    const std::vector<float> p = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    const std::vector<float> n = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const int mesh = f.AddMesh("Quad", p, n, {0, 1, 2, 0, 2, 3}, 0);
    const float uv[] = {0, 1, 1, 1, 1, 0, 0, 0};
    f.json["meshes"][mesh]["primitives"][0]["attributes"]["TEXCOORD_0"] = f.AddAccessor(uv, sizeof uv, 5126, 4, "VEC2");
    unsigned char pixels[8 * 8 * 3];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) pixel(x, y, pixels + (y * 8 + x) * 3);
    std::vector<unsigned char> png;
    stbi_write_png_to_func([](void* out, void* data, int size) {
        auto* v = static_cast<std::vector<unsigned char>*>(out);
        v->insert(v->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    }, &png, 8, 8, 3, pixels, 8 * 3);
    while (f.bin.size() % 4) f.bin.push_back(0);
    f.json["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", f.bin.size()}, {"byteLength", png.size()}});
    f.bin.insert(f.bin.end(), png.begin(), png.end());
    f.json["buffers"][0]["byteLength"] = f.bin.size();
    f.json["images"] = Json::array({Json{{"bufferView", f.json["bufferViews"].size() - 1}, {"mimeType", "image/png"}}});
    f.json["textures"] = Json::array({Json{{"source", 0}}});
    Json material = {{"pbrMetallicRoughness", {{"roughnessFactor", 1}}}};
    if (std::string(slot) == "normalTexture") material["normalTexture"] = {{"index", 0}};
    else material["pbrMetallicRoughness"][slot] = {{"index", 0}};
    f.json["materials"] = Json::array({material});
    f.AddNode({{"name", "Quad"}, {"mesh", mesh}});
    return f;
}

TEST_F(ModelDisplay, TexturedQuadShowsItsPictureTheRightWayRound) {
    // Red on the left half, blue on the right.
    TexturedQuad(
        [](int x, int, unsigned char* c) {
            c[0] = x < 4 ? 255 : 0;
            c[1] = 0;
            c[2] = x < 4 ? 0 : 255;
        },
        "baseColorTexture")
        .WriteGlb(dir.File("models/quad.glb"));
    engine::World world;
    Viewer(world);
    Place(world, "quad");
    Frames(world, 2);
    const Picture p = Capture(world, 1);
    auto mean = [&](double x0, double x1, int channel) {
        double sum = 0;
        int count = 0;
        for (int y = p.height * 2 / 5; y < p.height * 3 / 5; ++y)
            for (int x = static_cast<int>(x0 * p.width); x < static_cast<int>(x1 * p.width); ++x, ++count)
                sum += p.At(x, y)[channel];
        return sum / count;
    };
    EXPECT_GT(mean(0.35, 0.45, 0), mean(0.35, 0.45, 2) + 60) << "red on the left";
    EXPECT_GT(mean(0.55, 0.65, 2), mean(0.55, 0.65, 0) + 60) << "blue on the right";
    EXPECT_LT(mean(0.0, 0.05, 0) + mean(0.0, 0.05, 2), 20) << "the background beside the quad stays dark";
}

TEST_F(ModelDisplay, NormalMapTiltsTheSurfaceTowardsItsTangent) {
    // Every texel tilts the normal 45 degrees along +u, which runs to the right on screen.
    TexturedQuad(
        [](int, int, unsigned char* c) {
            c[0] = 218;
            c[1] = 128;
            c[2] = 218;
        },
        "normalTexture")
        .WriteGlb(dir.File("models/bumpy.glb"));
    engine::World world;
    Viewer(world);
    world.Find("Eye")->GetComponent<engine::Light>()->SetEnabled(false);
    Place(world, "bumpy");
    auto* sun = world.CreateObject("Sun")->AddComponent<engine::Light>();
    sun->type = engine::LightType::Directional;
    sun->intensity = 2;
    auto litFrom = [&](float side) {  // side > 0: from the right of the picture (world -X)
        sun->GetTransform().SetPosition({-3 * side, 0, 3});
        sun->GetTransform().LookAt({0, 0, 0});
        Frames(world, 1);
        return Capture(world, 1).Brightness(0.4, 0.4, 0.6, 0.6);
    };
    const double right = litFrom(1), left = litFrom(-1);
    EXPECT_GT(right, left * 2 + 0.05) << "lit from the right " << right << ", from the left " << left;
}

TEST_F(ModelDisplay, SkinnedStripFollowsItsBone) {
    testing_support::ArmModel().WriteGlb(dir.File("models/arm.glb"));
    engine::World world;
    Viewer(world);
    Place(world, "arm");
    world.Find("Eye")->GetTransform().SetPosition({0, 1, 3});
    // Brightness of the upper and the lower part of the middle column of the picture.
    auto column = [&](const Picture& p, double y0, double y1) { return p.Brightness(0.45, y0, 0.55, y1); };
    Frames(world, 2);
    const Picture straight = Capture(world, 1);
    // Swing the elbow a quarter turn: the strip's upper half leaves the middle column.
    world.Find("Elbow")->GetTransform().SetLocalEulerAngles({0, 0, 90});
    const Picture bent = Capture(world, 1);
    EXPECT_GT(column(straight, 0.1, 0.3), 0.05) << "the upright strip reaches the top of the view";
    EXPECT_LT(column(bent, 0.1, 0.3), column(straight, 0.1, 0.3) * 0.3) << "and leaves it when the elbow bends";
    EXPECT_GT(column(bent, 0.75, 0.85), column(straight, 0.75, 0.85) * 0.5) << "the foot stays with the shoulder";
}

}  // namespace
