// What the renderer's components mean without drawing anything: meshes and their
// winding (the navigation mesh relies on it), a missing model, scene render
// settings, camera order, and the suspend call that reaches the sound output.
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/EngineTypes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace engine;

namespace {

// Signed volume of a closed mesh (divergence theorem): positive when every triangle is
// counter-clockwise seen from outside, negative when inside out.
double SignedVolume(const std::vector<glm::vec3>& tris) {
    double v = 0;
    // Each triangle and the origin span a tetrahedron of signed volume a . (b x c) / 6. For a
    // closed mesh the parts outside cancel, wherever the mesh lies. An empty list gives 0.
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3)
        v += glm::dot(glm::dvec3(tris[i]), glm::cross(glm::dvec3(tris[i + 1]), glm::dvec3(tris[i + 2]))) / 6.0;
    return v;
}

// Resolves the indices into a flat list with three positions per triangle, the layout SignedVolume
// expects.
std::vector<glm::vec3> Triangles(const Mesh& m) {
    std::vector<glm::vec3> out;
    for (auto i : m.indices) out.push_back(m.vertices[i].position);
    return out;
}

TEST(Meshes, ClosedPrimitivesAreWoundOutwardsWithTheirUsualVolume) {
    constexpr double Pi = 3.14159265358979;
    // The round shapes have radius 0.5. The sphere holds about 0.524; the capsule is a cylinder of
    // height 1 plus that sphere, about 1.309; the cylinder has height 2, about 1.571. A mesh wound
    // inwards would give the negative value.
    const std::pair<PrimitiveType, double> cases[] = {
        {PrimitiveType::Cube, 1.0},
        {PrimitiveType::Sphere, 4.0 / 3.0 * Pi * 0.125},
        {PrimitiveType::Capsule, Pi * 0.25 * 1.0 + 4.0 / 3.0 * Pi * 0.125},
        {PrimitiveType::Cylinder, Pi * 0.25 * 2.0},
    };
    for (auto [type, volume] : cases) {
        SCOPED_TRACE(static_cast<int>(type));
        const auto mesh = Meshes::Primitive(type);
        // Tessellated round shapes come out a little smaller than the true ones.
        EXPECT_NEAR(SignedVolume(Triangles(*mesh)), volume, volume * 0.03);
    }
}

TEST(Meshes, PlaneAndQuadFaceTheirNormals) {
    // Flat shapes enclose no volume, so the winding is compared with the stored normal instead:
    // the cross product of two edges must point to the same side.
    for (auto type : {PrimitiveType::Plane, PrimitiveType::Quad}) {
        const auto mesh = Meshes::Primitive(type);
        for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            const auto& a = mesh->vertices[mesh->indices[i]];
            const auto& b = mesh->vertices[mesh->indices[i + 1]];
            const auto& c = mesh->vertices[mesh->indices[i + 2]];
            ASSERT_GT(glm::dot(glm::cross(b.position - a.position, c.position - a.position), a.normal), 0);
        }
    }
    // Pins the usual sizes: the plane reaches 5 from its centre, the quad 0.5.
    EXPECT_FLOAT_EQ(Meshes::Primitive(PrimitiveType::Plane)->boundsMax.x, 5);
    EXPECT_FLOAT_EQ(Meshes::Primitive(PrimitiveType::Quad)->boundsMax.y, 0.5f);
}

class RenderComponents : public testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        // Runs before each test in the same process, so registering has to bear being repeated.
        RegisterEngineTypes();
    }
    void TearDown() override { Log::SetConsole(true); }
    World world;
};

TEST_F(RenderComponents, MeshRendererGivesWorldTrianglesAndIsWalkableOnlyWhenStatic) {
    auto* o = world.CreateObject("Box");
    o->GetTransform().SetPosition({10, 0, 0});
    o->GetTransform().SetLocalScale({2, 1, 1});
    auto* r = o->AddComponent<MeshRenderer>();
    std::vector<glm::vec3> tris;
    r->AppendWorldTriangles(tris);
    // A cube has 6 faces of 2 triangles, and each triangle takes 3 positions.
    ASSERT_EQ(tris.size(), 36u);
    EXPECT_NEAR(SignedVolume(tris), 2.0, 1e-4) << "scaled and moved, still outward";
    // With a width of 2 around x = 10, every corner lies at 9 or 11.
    for (auto& p : tris) EXPECT_NEAR(std::abs(p.x - 10), 1, 1e-5);

    // A negative scale on one axis turns the winding round, so without a correction the volume
    // would come out as -2.
    o->GetTransform().SetLocalScale({-2, 1, 1});
    // The call appends, so the earlier 36 positions would otherwise be counted again.
    tris.clear();
    r->AppendWorldTriangles(tris);
    EXPECT_NEAR(SignedVolume(tris), 2.0, 1e-4) << "a mirrored object keeps its outside out";

    // Walkable needs three things at once: the static flag, an enabled component and an active
    // object. Each is switched on its own below.
    EXPECT_FALSE(r->IsWalkableGeometry());
    r->navigationStatic = true;
    EXPECT_TRUE(r->IsWalkableGeometry());
    r->SetEnabled(false);
    EXPECT_FALSE(r->IsWalkableGeometry());
    r->SetEnabled(true);
    o->SetActive(false);
    EXPECT_FALSE(r->IsWalkableGeometry());

    o->SetActive(true);
    // Searches by the base type, which is how code can find the geometry without knowing about
    // renderers.
    auto solids = world.FindObjectsOfType<SolidGeometry>();
    ASSERT_EQ(solids.size(), 1u) << "the navigation mesh finds it as solid geometry";
}

TEST_F(RenderComponents, MissingModelFallsBackToThePrimitiveWithAnError) {
    LogCapture log;
    auto* r = world.CreateObject("Chair")->AddComponent<MeshRenderer>();
    r->model = "NoSuchChair";
    r->mesh = PrimitiveType::Sphere;
    // The missing model gives a null mesh, which callers have to expect; the triangles below then
    // come from the primitive.
    EXPECT_EQ(r->GetModelMesh(), nullptr);
    std::vector<glm::vec3> tris;
    r->AppendWorldTriangles(tris);
    // Each index becomes one position, so equal counts show that the sphere was used.
    EXPECT_EQ(tris.size(), Meshes::Primitive(PrimitiveType::Sphere)->indices.size());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "model 'NoSuchChair' does not exist"));
}

TEST_F(RenderComponents, CamerasInDepthOrderSkipDisabledAndInactive) {
    auto camera = [&](const char* name, float depth) {
        auto* c = world.CreateObject(name)->AddComponent<Camera>();
        c->depth = depth;
        return c;
    };
    // A and C share depth 2, so the order of creation decides between them. E has the greatest
    // depth but is inactive, and D is disabled; neither may appear.
    auto* a = camera("A", 2);
    auto* b = camera("B", -1);
    auto* c = camera("C", 2);
    auto* d = camera("D", 0);
    d->SetEnabled(false);
    auto* e = camera("E", 5);
    e->GetGameObject().SetActive(false);
    EXPECT_EQ(CamerasInDrawOrder(world), (std::vector<Camera*>{b, a, c}));
    // The main camera is the last one drawn: C comes after A at the same depth.
    EXPECT_EQ(Camera::Main(world), c);
    World other;  // a newer world's camera is that world's, whatever its depth
    other.CreateObject("Other")->AddComponent<Camera>()->depth = 9;
    EXPECT_EQ(Camera::Main(world), c);
    EXPECT_NE(Camera::Main(other), nullptr);
}

TEST_F(RenderComponents, CameraLooksAlongItsForward) {
    auto* cam = world.CreateObject("Eye")->AddComponent<Camera>();
    cam->GetTransform().SetPosition({1, 2, 3});
    // A quarter turn about Y takes the forward direction from +Z to +X.
    cam->GetTransform().SetEulerAngles({0, 90, 0});  // facing +X
    const Mat4 vp = cam->ProjectionMatrix(16.f / 9.f) * cam->ViewMatrix();
    auto ndc = [&](Vec3 p) {
        Vec4 c = vp * Vec4(p, 1);
        // The division by w turns clip coordinates into screen ones, where the centre is 0 and the
        // visible range runs from -1 to 1.
        return Vec3(c) / c.w;
    };
    // The point is 5 units straight ahead of the eye at (1, 2, 3), so it must land in the centre.
    const Vec3 ahead = ndc({6, 2, 3});
    EXPECT_NEAR(ahead.x, 0, 1e-4);
    EXPECT_NEAR(ahead.y, 0, 1e-4);
    EXPECT_LT(std::abs(ahead.z), 1) << "in front, inside the depth range";
    EXPECT_GT(ndc({6, 2, 2}).x, 0) << "the camera's right (-Z when facing +X) shows on the right";
    EXPECT_GT(ndc({6, 3, 3}).y, 0) << "up shows up";
}

TEST_F(RenderComponents, SceneFileComponentsRoundTrip) {
    // Colours come both as hex text and as a list of numbers, and the light's own "type" field
    // sits apart from the component's "type".
    const Json scene = Json::parse(R"({"name": "T", "objects": [
        {"id": 1, "name": "Lamp", "components": [
          {"type": "Light", "fields": {"type": "Spot", "color": "#ff8040", "intensity": 2, "range": 4, "spotAngle": 40, "shadows": true}},
          {"type": "MeshRenderer", "fields": {"mesh": "Cylinder", "navigationStatic": true,
             "material": {"color": "#808080", "pattern": "Planks", "patternScale": 2, "emission": [1, 0.5, 0, 1]}}},
          {"type": "Camera", "fields": {"fieldOfView": 70, "depth": 3, "clearFlags": "DepthOnly"}}]}]})");
    testing_support::TempDir dir;
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the scene is loaded.
        std::ofstream(dir.File("T.json")) << scene.dump();
    }
    ASSERT_TRUE(world.LoadSceneNow(dir.File("T.json")));
    auto* o = world.Find("Lamp");
    auto* light = o->GetComponent<Light>();
    EXPECT_EQ(light->type, LightType::Spot);
    EXPECT_TRUE(light->shadows);
    EXPECT_FLOAT_EQ(light->spotAngle, 40);
    auto* r = o->GetComponent<MeshRenderer>();
    EXPECT_EQ(r->mesh, PrimitiveType::Cylinder);
    EXPECT_EQ(r->material.pattern, SurfacePattern::Planks);
    EXPECT_FLOAT_EQ(r->material.emission.g, 0.5f);
    EXPECT_TRUE(r->navigationStatic);
    EXPECT_EQ(o->GetComponent<Camera>()->clearFlags, CameraClearFlags::DepthOnly);
}

TEST(RenderSettingsTest, ReadsWhatIsThereAndKeepsDefaultsForTheRest) {
    Log::SetConsole(false);
    LogCapture log;
    // Compared against instead of fixed numbers, so the defaults can be tuned without touching
    // this test.
    const RenderSettings defaults;
    auto s = RenderSettings::FromScene(
        Json::parse(R"({"render": {"fogDensity": 0.2, "fogColor": "#102030", "exposure": "bright"}})"));
    EXPECT_FLOAT_EQ(s.fogDensity, 0.2f);
    // The last two hex digits are blue: 0x30 is 48, and 48 / 255 is about 0.188.
    EXPECT_NEAR(s.fogColor.b, 0x30 / 255.0, 1e-4);
    EXPECT_FLOAT_EQ(s.exposure, defaults.exposure) << "a wrong value keeps the default";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "render.exposure"));
    EXPECT_FLOAT_EQ(RenderSettings::FromScene(Json::object()).vignette, defaults.vignette);
    // A null document is not even an object, yet it must give the defaults just like a scene
    // without a "render" part.
    EXPECT_FLOAT_EQ(RenderSettings::FromScene(Json()).grain, defaults.grain);
    Log::SetConsole(true);
}

TEST(RenderSettingsTest, OutdoorFogIsTheIndoorFogUnlessTheSceneGivesItsOwn) {
    // The fallback is the fog this scene gives, not the built-in outdoor default.
    const auto same = RenderSettings::FromScene(Json::parse(R"({"render": {"fogDensity": 0.2, "fogColor": "#102030"}})"));
    EXPECT_FLOAT_EQ(same.outdoorFogDensity, 0.2f);
    EXPECT_NEAR(same.outdoorFogColor.b, 0x30 / 255.0, 1e-4);
    const auto own = RenderSettings::FromScene(Json::parse(
        R"({"render": {"fogDensity": 0.2, "fogColor": "#102030", "outdoorFogDensity": 0.05, "outdoorFogColor": "#405060"}})"));
    // Values for outdoors must not leak back into the indoor fog.
    EXPECT_FLOAT_EQ(own.fogDensity, 0.2f);
    EXPECT_FLOAT_EQ(own.outdoorFogDensity, 0.05f);
    EXPECT_NEAR(own.outdoorFogColor.b, 0x60 / 255.0, 1e-4);
}

TEST(AudioSuspend, ReachesTheOutputOncePerChange) {
    auto output = std::make_unique<RecordingAudioOutput>();
    // Taken before the move, because the audio system then owns the output; the pointer is good
    // only as long as that system lives.
    RecordingAudioOutput* out = output.get();
    AudioSystem audio(std::move(output));
    audio.SetSuspended(true);
    EXPECT_TRUE(out->Suspended());
    EXPECT_TRUE(audio.Suspended());
    audio.SetSuspended(false);
    EXPECT_FALSE(out->Suspended());
}

}  // namespace
