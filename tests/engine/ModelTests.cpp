// Models from glTF files: the three ways a file comes (.glb, .gltf with the buffer inside
// or beside it), the turn into the game's frame, placement in a scene as ordinary objects
// with their import hints, and broken files refused with one error each.
#include "engine/anim/Animator.h"
#include "engine/assets/Model.h"
#include "engine/import/ModelPlacement.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/EngineTypes.h"
#include "engine/scene/SceneIO.h"
#include "support/GltfFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace engine;
using testing_support::GltfFile;

namespace {

// Adds up the signed volumes of the tetrahedra between the origin and each triangle. The result is
// positive when a closed mesh is wound counter-clockwise seen from outside and negative when it is
// wound the other way, so it tests every triangle's order in one number.
double SignedVolume(const Mesh& m) {
    double v = 0;
    // Writing i + 2 on the left avoids an unsigned underflow for an empty index list.
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const glm::dvec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                         c = m.vertices[m.indices[i + 2]].position;
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return v;
}

// A scene folder of its own: assets/models/ and assets/templates/ under a temporary folder.
class ModelFiles : public testing::Test {
protected:
    // The folders must exist before a test writes into them, and the types are registered before
    // any scene names a component. The asset root is static, so each test points it at its own
    // folder.
    void SetUp() override {
        Log::SetConsole(false);
        RegisterEngineTypes();
        std::filesystem::create_directories(dir.File("models"));
        std::filesystem::create_directories(dir.File("templates"));
        Assets::SetRoot(dir.Path());
    }
    void TearDown() override {
        // Root and console setting outlive the fixture, so both are put back for whatever test
        // runs next in the same process.
        Assets::SetRoot(testing_support::ShippedAssets());
        Log::SetConsole(true);
    }
    // Shares its name with the engine's Model type. Inside the fixture Model::Read still finds the
    // type, because lookup before :: ignores functions, but a plain use of the type has to be
    // written engine::Model.
    std::string Model(const std::string& file) const { return dir.File("models/" + file); }

    bool LoadScene(const Json& objects) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the load reads it. A later call overwrites the same S.json.
        std::ofstream(dir.File("S.json")) << Json{{"name", "S"}, {"objects", objects}}.dump();
        return world.LoadSceneNow(dir.File("S.json"));
    }

    // Declared before the world so that the world is destroyed first, while its files still exist.
    testing_support::TempDir dir;
    World world;
};

TEST_F(ModelFiles, GlbAndGltfWithTheBufferInsideOrBesideReadTheSame) {
    const GltfFile room = testing_support::RoomModel();
    // The same model is written three ways, and every check in the loop has to hold for all of
    // them. The last form also puts c.bin beside the .gltf, to be found relative to it.
    room.WriteGlb(Model("a.glb"));
    room.WriteGltf(Model("b.gltf"));
    room.WriteGltfWithBin(Model("c.gltf"), "c.bin");
    for (const char* file : {"a.glb", "b.gltf", "c.gltf"}) {
        SCOPED_TRACE(file);
        std::string error;
        const auto m = Model::Read(Model(file), &error);
        ASSERT_TRUE(m) << error;
        // Sizes that later lines index by are asserted, so a wrong count ends the test instead of
        // reading past the end.
        ASSERT_EQ(m->nodes.size(), 5u);
        EXPECT_EQ(m->roots.size(), 2u);
        // A node's path joins the names from its root down with slashes; scene lookups and
        // animation curves use the same form.
        EXPECT_EQ(m->nodes[1].path, "Room/Floor");
        ASSERT_EQ(m->meshes.size(), 1u);
        ASSERT_EQ(m->meshes[0].parts.size(), 1u);
        // A box has 6 faces of 2 triangles, so 36 indices.
        EXPECT_EQ(m->meshes[0].parts[0].mesh->indices.size(), 36u);
        ASSERT_EQ(m->materials.size(), 1u);
        EXPECT_EQ(m->materials[0].baseColor, Color(1, 0, 0, 1));
        EXPECT_FLOAT_EQ(m->materials[0].roughness, 0.25f);
        ASSERT_EQ(m->lights.size(), 1u);
        EXPECT_EQ(m->lights[0].type, static_cast<int>(LightType::Spot));
        // glTF stores half the cone in radians and the game wants the full cone in degrees: 2 *
        // 0.5 rad is about 57.3.
        EXPECT_NEAR(m->lights[0].spotAngle, 2 * 0.5f * Math::Rad2Deg, 1e-3);
        ASSERT_EQ(m->cameras.size(), 1u);
        // The file's vertical field of view is 1 radian, again turned into degrees.
        EXPECT_NEAR(m->cameras[0].fieldOfView, Math::Rad2Deg, 1e-3);
    }
}

TEST_F(ModelFiles, ComeIntoTheGamesFrameMirroredInXAndStillWoundOutwards) {
    testing_support::RoomModel().WriteGlb(Model("room.glb"));
    std::string error;
    const auto m = Model::Read(Model("room.glb"), &error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->nodes[1].position, Vec3(-1, 0, 2)) << "glTF's +X is the game's -X";
    const Mesh& box = *m->meshes[0].parts[0].mesh;
    // Mirroring one axis turns every triangle inside out, so the import also has to reverse the
    // winding. Without that this would be -3.2 instead of 4 * 0.2 * 4 = 3.2.
    EXPECT_NEAR(SignedVolume(box), 4 * 0.2 * 4, 1e-4) << "counter-clockwise from outside, as our meshes are";
    for (const MeshVertex& v : box.vertices) {
        EXPECT_NEAR(glm::length(v.normal), 1, 1e-5);
        // Works because the box is centred on its own origin, so a corner's position points
        // outwards along each of its faces' normals.
        EXPECT_GT(glm::dot(v.normal, v.position), 0) << "normals point out of the box";
        EXPECT_NEAR(glm::dot(Vec3(v.tangent), v.normal), 0, 1e-5) << "tangents made where the file has none";
    }
    // The spot light looked down glTF's -Z; ours look along +Z, so it is turned round.
    const ModelNode& lamp = m->nodes[2];
    EXPECT_NEAR(glm::dot(lamp.rotation * Math::Forward, Vec3(0, 0, -1)), 1, 1e-5);
}

TEST_F(ModelFiles, ScenePlacesAModelAsObjectsThatEntriesAndReferencesReach) {
    testing_support::RoomModel().WriteGlb(Model("room.glb"));
    // The template has to be in place before the scene load, since the door of room2 names it.
    std::ofstream(dir.File("templates/Openable.json"))
        << R"({"object": {"name": "Openable", "components": [{"type": "AudioSource", "fields": {"volume": 0.25}}]}})";
    GltfFile withTemplate = testing_support::RoomModel();
    // Node 3 is the door. Only room2 asks for the template, so the two houses show the door with
    // and without it.
    withTemplate.json["nodes"][3]["extras"]["template"] = "Openable";
    withTemplate.WriteGlb(Model("room2.glb"));

    // Scene entries are matched to the model's nodes by name at each level. Room and Door exist in
    // the model and are extended; Extra does not and becomes a new child. Second has no children
    // listed, so its door keeps what the file says.
    ASSERT_TRUE(LoadScene(Json::parse(R"([
        {"id": 1, "name": "House", "model": "room", "position": [10, 0, 0], "children": [
            {"id": 2, "name": "Room", "children": [
                {"id": 3, "name": "Door", "tag": "Door", "active": true,
                 "components": [{"type": "BoxCollider", "fields": {"size": [1, 2, 3]}}]}]},
            {"id": 4, "name": "Extra"}]},
        {"id": 5, "name": "Pointer", "components": [
            {"type": "Camera", "enabled": true}, {"type": "Animator", "fields": {"controller": ""}}]},
        {"id": 6, "name": "Second", "model": "room2"}])")));

    GameObject* house = world.Find("House");
    ASSERT_TRUE(house);
    ASSERT_EQ(house->GetTransform().ChildCount(), 3) << "Room and Eye from the model, then the scene's own Extra";
    Transform* floor = house->GetTransform().Find("Room/Floor");
    ASSERT_TRUE(floor);
    // The house stands at x 10 and the floor at -1 within it after mirroring, so 9 in the world.
    EXPECT_EQ(floor->Position(), Vec3(9, 0, 2));
    EXPECT_EQ(floor->GetGameObject().Tag(), "Floor");
    EXPECT_EQ(floor->GetGameObject().Layer(), Layers::Water);
    auto* r = floor->GetGameObject().GetComponent<MeshRenderer>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->model, "room");
    EXPECT_TRUE(r->IsWalkableGeometry()) << "navStatic";
    auto* box = floor->GetGameObject().GetComponent<BoxCollider>();
    ASSERT_TRUE(box);
    // The collider measures the same as the 4 x 0.2 x 4 mesh.
    EXPECT_NEAR(box->Size().x, 4, 1e-5);
    EXPECT_NEAR(box->Size().y, 0.2, 1e-5);

    // The scene's entry added to the model's Door instead of making another object.
    Transform* door = house->GetTransform().Find("Room/Door");
    ASSERT_TRUE(door);
    // Floor, Lamp and Door. A fourth child would mean the entry had made a second door.
    EXPECT_EQ(door->Parent()->ChildCount(), 3);
    // The scene's id moves onto the model's object, so references to id 3 reach the door; FindById
    // below checks the same from the other side.
    EXPECT_EQ(door->GetGameObject().Id(), 3u);
    EXPECT_EQ(door->GetGameObject().Tag(), "Door");
    EXPECT_TRUE(door->GetGameObject().ActiveSelf()) << "the scene's active flag wins over the hint";
    // This collider comes from the model's own hints, and the box collider below comes from the
    // scene entry. One must not replace the other.
    auto* mesh = door->GetGameObject().GetComponent<MeshCollider>();
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(mesh->IsTrigger());
    // Counts corners, not triangles: 12 triangles of 3.
    EXPECT_EQ(mesh->Triangles().size(), 36u);
    EXPECT_TRUE(door->GetGameObject().GetComponent<BoxCollider>()) << "the entry's own component joins";
    EXPECT_EQ(world.FindById(3), &door->GetGameObject());

    auto* lamp = house->GetTransform().Find("Room/Lamp")->GetGameObject().GetComponent<Light>();
    ASSERT_TRUE(lamp);
    EXPECT_EQ(lamp->type, LightType::Spot);
    EXPECT_FLOAT_EQ(lamp->range, 6);
    EXPECT_TRUE(house->GetTransform().Find("Eye")->GetGameObject().GetComponent<Camera>());

    // No scene entry overrides this door, so the hint in the file decides whether it is active.
    Transform* secondDoor = world.Find("Second")->GetTransform().Find("Room/Door");
    ASSERT_TRUE(secondDoor);
    EXPECT_FALSE(secondDoor->GetGameObject().ActiveSelf()) << "\"active\": false";
    EXPECT_TRUE(secondDoor->GetGameObject().GetComponent<AudioSource>())
        << "the template's components";
}

TEST_F(ModelFiles, NavStaticNodesMakeTheNavigationMeshWithoutADisplay) {
    testing_support::RoomModel().WriteGlb(Model("room.glb"));
    // Added before the load, so the system is already there when the scene's objects appear.
    world.AddSystem(std::make_unique<NavigationSystem>(world));
    ASSERT_TRUE(LoadScene(Json::parse(R"([{"id": 1, "name": "House", "model": "room"}])")));
    NavigationSystem* nav = NavigationSystem::Of(world);
    // No renderer is set up here, so the mesh has to be built from geometry held in memory.
    ASSERT_TRUE(nav->Rebuild());
    Vec3 hit;
    // The floor (navStatic) is 4 x 4 around (-1, 0, 2); its top is at y 0.1.
    ASSERT_TRUE(nav->SamplePosition({-1, 0.5f, 3}, 1, hit));
    // The tolerance is wide because a navigation mesh only approximates the surface it was built
    // from.
    EXPECT_NEAR(hit.y, 0.1, 0.2);
    // x -8 is 5 away from the floor's nearest edge at -3, well beyond the search distance of 1.
    EXPECT_FALSE(nav->SamplePosition({-8, 0.5f, 3}, 1, hit)) << "nothing walkable off the floor";
}

TEST_F(ModelFiles, DumpOfAPlacedModelLoadsBackTheSame) {
    testing_support::RoomModel().WriteGlb(Model("room.glb"));
    ASSERT_TRUE(LoadScene(Json::parse(R"([{"id": 1, "name": "House", "model": "room"}])")));
    // Dumping, loading and dumping again has to give the same JSON. Anything the placed model
    // added twice, or lost on the second load, would show as a difference.
    const Json first = SceneIO::DumpScene(world);
    std::ofstream(dir.File("D.json")) << first.dump();
    ASSERT_TRUE(world.LoadSceneNow(dir.File("D.json")));
    Json second = SceneIO::DumpScene(world);
    // The scene's name is left out of the comparison by copying it across.
    second["name"] = first["name"];
    EXPECT_EQ(first, second);
}

TEST_F(ModelFiles, BlenderVectorsInExtrasComeIntoTheGamesFrame) {
    GltfFile room = testing_support::RoomModel();
    // Blender: 1 across (X), 2 deep (Y), 3 high (Z), centre raised 0.5 in Z.
    room.json["nodes"][1]["extras"]["colliderSize"] = {1, 2, 3};
    room.json["nodes"][1]["extras"]["colliderCenter"] = {0.25, 0, 0.5};
    room.WriteGlb(Model("room.glb"));
    ASSERT_TRUE(LoadScene(Json::parse(R"([{"id": 1, "name": "House", "model": "room"}])")));
    auto* box = world.Find("House")->GetTransform().Find("Room/Floor")->GetGameObject().GetComponent<BoxCollider>();
    ASSERT_TRUE(box);
    // Depth and height change places, from {1, 2, 3} to (1, 3, 2). A size has no direction, so no
    // sign changes.
    EXPECT_EQ(box->Size(), Vec3(1, 3, 2));
    // A centre is a position, so X is negated as well: 0.25 becomes -0.25, and the 0.5 up
    // Blender's Z becomes 0.5 up Y.
    EXPECT_EQ(box->Center(), Vec3(-0.25f, 0.5f, 0));
}

// Hears animation events.
class ElbowListener : public Component {
public:
    int knocks = 0;
    void Knock() { ++knocks; }
    // The controller's event refers to the method by this string, so it must match the "function"
    // in Arm.json.
    static void Reflect(TypeBuilder<ElbowListener>& t) { t.Operation("Knock", &ElbowListener::Knock); }
};

// The arm's animations through an animator controller: the clip keys the joints by path
// from the object the model was placed on, where the Animator sits.
class SkeletalAnimation : public ModelFiles {
protected:
    void SetUp() override {
        // The base goes first, because it creates the folder and sets the asset root used below.
        ModelFiles::SetUp();
        // Has to come before the scene load, which names this component by the same string.
        Registry::Get().Register<ElbowListener>("ElbowListener");
        std::filesystem::create_directories(dir.File("animators"));
        testing_support::ArmModel().WriteGlb(Model("arm.glb"));
        // Bend and Lift are clips from the model file, while Straight is defined here under
        // "clips". No test calls Play before its first Advance, so they rely on Bend, the first
        // state, being where the animator starts.
        std::ofstream(dir.File("animators/Arm.json")) << R"({
            "model": "arm",
            "parameters": [{"name": "Rest", "default": false}],
            "states": [{"name": "Bend", "clip": "Bend", "events": [{"time": 0.5, "function": "Knock"}]},
                       {"name": "Lift", "clip": "Lift", "loop": true},
                       {"name": "Straight", "clip": "Straight"}],
            "transitions": [{"from": "Bend", "to": "Straight", "duration": 0.2,
                             "conditions": [{"parameter": "Rest", "equals": true}]}],
            "clips": {"Straight": {"curves": [{"path": "Arm/Shoulder/Elbow", "property": "rotation",
                                                 "keys": [{"time": 0, "value": [0, 0, 0, 1]}]}]}}})";
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // pointers below without checking them again.
        ASSERT_TRUE(LoadScene(Json::parse(R"([{"id": 1, "name": "Player", "model": "arm",
            "components": [{"type": "Animator", "fields": {"controller": "Arm"}}, {"type": "ElbowListener"}]}])")));
        listener = world.Find("Player")->GetComponent<ElbowListener>();
        animator = world.Find("Player")->GetComponent<Animator>();
        elbow = world.Find("Player")->GetTransform().Find("Arm/Shoulder/Elbow");
        shoulder = world.Find("Player")->GetTransform().Find("Arm/Shoulder");
        ASSERT_TRUE(animator && listener && elbow && shoulder);
    }
    // The elbow's turn about the game's Z axis, in degrees.
    float ElbowAngle() const {
        // Turning straight up by an angle about Z gives (-sin, cos), so atan2 of -x and y recovers
        // it. At -45 degrees up becomes (0.71, 0.71), which reads back as -45.
        const Vec3 up = elbow->LocalRotation() * Vec3(0, 1, 0);
        return std::atan2(-up.x, up.y) * Math::Rad2Deg;
    }
    // These point into the world's loaded scene and own nothing; loading another scene would leave
    // them dangling.
    Animator* animator = nullptr;
    ElbowListener* listener = nullptr;
    Transform* elbow = nullptr;
    Transform* shoulder = nullptr;
};

TEST_F(SkeletalAnimation, ClipPosesTheJointsAtTheClipTime) {
    // Stops short of the event at 0.5, and the next step lands on it. The event has to fire once
    // on being reached, not only once passed.
    animator->Advance(0.4f);
    EXPECT_EQ(listener->knocks, 0);
    animator->Advance(0.1f);
    EXPECT_EQ(listener->knocks, 1) << "the state's own event on the model's clip";
    // glTF turns 45 degrees about its Z by then; mirrored in X, the turn runs the other way.
    EXPECT_NEAR(ElbowAngle(), -45, 0.01);
    EXPECT_EQ(shoulder->LocalPosition(), Vec3(0)) << "Bend keys only the elbow";
    // Far beyond the end of the clip. Bend does not loop, so the pose must stay at its last key
    // and not wrap round or return to rest.
    animator->Advance(5);
    EXPECT_NEAR(ElbowAngle(), -90, 0.01) << "a clip played once holds its last key";

    animator->Play("Lift");
    animator->Advance(0.25f);
    EXPECT_NEAR(shoulder->LocalPosition().y, 0.5f, 1e-5);
    // The clip time would now be 1.25, and the loop has to bring it back to the pose it had at
    // 0.25. A clip that held its end would show the last key instead.
    animator->Advance(1.0f);
    EXPECT_NEAR(shoulder->LocalPosition().y, 0.5f, 1e-5) << "the state loops its clip";
}

TEST_F(SkeletalAnimation, TransitionCrossFadesFromOnePoseToTheOther) {
    // Brings Bend to its last key, so the fade starts from a fixed -90 degrees and the angles
    // below depend on the blend alone.
    animator->Advance(1);
    ASSERT_NEAR(ElbowAngle(), -90, 0.01);
    animator->SetBool("Rest", true);
    // The condition is noticed and the fade is moved on within this same call, so 0.1 of the 0.2
    // seconds has passed already.
    animator->Advance(0.1f);
    // The new state counts as current from the start of the fade, not from its end.
    EXPECT_EQ(animator->CurrentStateName(), "Straight");
    EXPECT_NEAR(ElbowAngle(), -45, 0.01) << "half way through the 0.2 s fade, half of each pose";
    animator->Advance(0.05f);
    // 0.15 of 0.2 seconds leaves a quarter of the old pose: a quarter of -90 is -22.5.
    EXPECT_NEAR(ElbowAngle(), -22.5, 0.01);
    animator->Advance(0.1f);
    EXPECT_NEAR(ElbowAngle(), 0, 0.01) << "the fade is over";
}

TEST_F(SkeletalAnimation, SkinnedMeshGetsItsJointsAsBones) {
    auto* r = world.Find("Player")->GetTransform().Find("Arm/Skin")->GetGameObject().GetComponent<MeshRenderer>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->modelSkin, 0);
    ASSERT_EQ(r->bones.size(), 2u);
    // The order has to follow the skin's joint list, because vertices refer to their bones by
    // position in it.
    EXPECT_EQ(r->bones[0].Get(), &shoulder->GetGameObject());
    EXPECT_EQ(r->bones[1].Get(), &elbow->GetGameObject());
    // The engine:: is needed, since the fixture's own Model function hides the type's plain name.
    const engine::Model* m = r->GetModel();
    ASSERT_TRUE(m);
    // The elbow's inverse bind matrix takes its place back to the origin.
    EXPECT_NEAR(glm::length(Vec3(m->skins[0].inverseBind[1] * Vec4(0, 1, 0, 1))), 0, 1e-6);
}

// What Blender's exporter writes (tests/fixtures/models/blender_export.py made the file):
// flags as true or 1, a Z-up vector in the extras, a spot light, a camera, an armature with
// its action on an NLA track.
TEST(BlenderExport, ReadsAsItLookedInBlender) {
    Log::SetConsole(false);
    std::string error;
    const auto m = Model::Read(testing_support::Fixture("models/BlenderExport.glb"), &error);
    // Turned back on before the assertion, because a failing ASSERT returns at once and would
    // leave the console silent for later tests.
    Log::SetConsole(true);
    ASSERT_TRUE(m) << error;
    // Searches by full path and gives null when nothing matches, hence the assertion after each
    // call. The pointer leads into the model's node list and is good for as long as m lives.
    auto node = [&](const std::string& path) -> const ModelNode* {
        for (const ModelNode& n : m->nodes)
            if (n.path == path) return &n;
        return nullptr;
    };
    const ModelNode* crate = node("Crate");
    ASSERT_TRUE(crate);
    // Blender (1, 2, 0.5), Z up, is the game's (-1, 0.5, -2).
    EXPECT_NEAR(glm::length(crate->position - Vec3(-1, 0.5f, -2)), 0, 1e-5);
    EXPECT_EQ(crate->hints.tag, "Item");
    EXPECT_EQ(crate->hints.collider, ColliderHint::Box);
    EXPECT_TRUE(crate->hints.trigger);
    EXPECT_TRUE(crate->hints.navStatic) << "an integer 1 counts as true";
    EXPECT_EQ(crate->hints.colliderSize, Vec3(1, 3, 2)) << "Blender's depth and height swap";

    const ModelNode* lamp = node("Lamp");
    ASSERT_TRUE(lamp);
    // A light index below 0 means none. It is asserted before the cast, which would turn a
    // negative value into a huge index.
    ASSERT_GE(lamp->light, 0);
    EXPECT_EQ(m->lights[static_cast<std::size_t>(lamp->light)].type, static_cast<int>(LightType::Spot));
    EXPECT_NEAR(glm::dot(lamp->rotation * Math::Forward, Vec3(0, -1, 0)), 1, 1e-4) << "shines down, as in Blender";

    const ModelNode* eye = node("Eye");
    ASSERT_TRUE(eye);
    ASSERT_GE(eye->camera, 0);
    // Blender's camera at (0, -5, 1) looks along +Y at the scene: the game's -Z.
    EXPECT_NEAR(glm::dot(eye->rotation * Math::Forward, Vec3(0, 0, -1)), 1, 1e-4);

    ASSERT_TRUE(node("Rig/Bone"));
    const auto wave = m->FindAnimation("Wave");
    ASSERT_TRUE(wave) << "the NLA track's name is the clip's";
    EXPECT_NEAR(wave->length, 1.0, 0.05) << "24 frames at 24 per second";
    ASSERT_FALSE(wave->curves.empty());
    // Curves name their joint by path from the model's top, in the same form as the node paths.
    EXPECT_EQ(wave->curves[0].path, "Rig/Bone");
}

// Each broken file: one error naming the file and what is wrong; the scene goes on.
TEST_F(ModelFiles, BrokenFilesAreRefusedWithOneErrorAndTheSceneGoesOn) {
    using Mutate = std::function<void(GltfFile&)>;
    // Each case starts from a good model and damages one thing. The why text is only part of the
    // expected message, so wording around it may change freely.
    struct Case {
        const char* name;
        Mutate mutate;
        const char* why;
        bool glb = true;
    };
    // Overwrites one 16-bit value in the binary data, found through the accessor's buffer view. It
    // counts from the start of the view and assumes the values are packed without gaps.
    auto u16At = [](GltfFile& f, int accessor, std::size_t element, std::uint16_t value) {
        const Json& view = f.json["bufferViews"][f.json["accessors"][accessor]["bufferView"].get<int>()];
        std::memcpy(f.bin.data() + view["byteOffset"].get<std::size_t>() + element * 2, &value, 2);
    };
    // The element counts single floats, not vectors: element 4 of the positions is the y of the
    // second vertex.
    auto floatAt = [](GltfFile& f, int accessor, std::size_t element, float value) {
        const Json& view = f.json["bufferViews"][f.json["accessors"][accessor]["bufferView"].get<int>()];
        std::memcpy(f.bin.data() + view["byteOffset"].get<std::size_t>() + element * 4, &value, 4);
    };
    const int positions = 0, indices = 2;
    // Several cases sit right at a limit. Index 24 is one past the last of 24 vertices, and a
    // count of 25 is one more than the view holds. A count of 4000000000 at 12 bytes a position
    // would overflow 32 bits, so the range check has to be done in something wider.
    const Case cases[] = {
        {"index out of range", [&](GltfFile& f) { u16At(f, indices, 5, 24); }, "index 5 is 24 for 24 vertices"},
        {"accessor past its view", [](GltfFile& f) { f.json["accessors"][positions]["count"] = 25; },
         "runs past the end of its buffer view"},
        {"accessor count that lies", [](GltfFile& f) { f.json["accessors"][positions]["count"] = 4000000000u; },
         "runs past the end of its buffer view"},
        {"view past its buffer", [](GltfFile& f) { f.json["bufferViews"][0]["byteLength"] = 100000; },
         "buffer view 0 runs past the end of its buffer"},
        // An embedded image's view is read while the file loads: its range is checked first.
        {"image view past its buffer",
         [](GltfFile& f) {
             f.json["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", 8}, {"byteLength", 100000}});
             // Runs after the view has been added, so size() - 1 is the index of that new view.
             f.json["images"] = Json::array({Json{{"bufferView", f.json["bufferViews"].size() - 1}, {"mimeType", "image/png"}}});
         },
         "runs past the end of its buffer"},
        {"buffer length that lies (.glb)", [](GltfFile& f) { f.json["buffers"][0]["byteLength"] = 4000000000u; },
         "Invalid `byteLength'"},
        {"buffer length that lies (.gltf)", [](GltfFile& f) { f.json["buffers"][0]["byteLength"] = 4000000000u; },
         "Failed to decode 'uri' : data:application/octet-stream;base64,... in Buffer", false},
        {"member of the wrong kind", [](GltfFile& f) { f.json["nodes"][1]["mesh"] = "0"; },
         "nodes[1].mesh must be a whole number"},
        {"children not a list", [](GltfFile& f) { f.json["nodes"][0]["children"] = 1; }, "nodes[0].children must be a list"},
        {"node loop", [](GltfFile& f) { f.json["nodes"][1]["children"] = {0}; }, "node 0 is also a child of node 1"},
        {"loop away from the roots",
         [](GltfFile& f) {
             // The room has nodes 0 to 4, so these become 5 and 6 and name each other as children.
             // The scene's roots never lead to them, so a walk down from the roots would miss this
             // loop.
             f.json["nodes"].push_back({{"name", "A"}, {"children", {6}}});
             f.json["nodes"].push_back({{"name", "B"}, {"children", {5}}});
         },
         "the nodes form a loop"},
        {"shared child", [](GltfFile& f) { f.json["nodes"][4]["children"] = {1}; },
         "node 1 is the child of both node 0 and node 4"},
        {"own child", [](GltfFile& f) { f.json["nodes"][1]["children"] = {1}; }, "node 1 is its own child"},
        {"missing external buffer", [](GltfFile& f) { f.json["buffers"][0]["uri"] = "nothere.bin"; }, "nothere.bin", false},
        {"buffer outside the folder", [](GltfFile& f) { f.json["buffers"][0]["uri"] = "../secret.bin"; },
         "must be a file in the model's folder", false},
        {"missing image",
         [](GltfFile& f) {
             f.json["images"] = Json::array({Json{{"uri", "wood.png"}}});
             f.json["textures"] = Json::array({Json{{"source", 0}}});
         },
         "image 0 (wood.png) is missing"},
        // JSON has no infinity; a number too large for a double is refused with the text.
        {"number too large for a double", [](GltfFile& f) { f.json["nodes"][1]["translation"] = {1, "HUGE", 0}; },
         "is not valid JSON", false},
        {"non-finite position", [&](GltfFile& f) { floatAt(f, positions, 4, std::nanf("")); },
         "holds a number that is not finite"},
        {"required extension we do not read", [](GltfFile& f) { f.json["extensionsRequired"] = {"KHR_draco_mesh_compression"}; },
         "requires the extension KHR_draco_mesh_compression"},
        {"unknown light", [](GltfFile& f) { f.json["nodes"][2]["extensions"]["KHR_lights_punctual"]["light"] = 3; },
         "names a light that does not exist"},
        {"mesh that does not exist", [](GltfFile& f) { f.json["nodes"][1]["mesh"] = 9; }, "node 1 names mesh 9"},
        {"indices not whole triangles", [](GltfFile& f) { f.json["accessors"][indices]["count"] = 35; },
         "35 indices, not whole triangles"},
        {"root listed twice", [](GltfFile& f) { f.json["scenes"][0]["nodes"].push_back(0); }, "the scene lists node 0 twice"},
        {"hierarchy too deep to walk",
         [](GltfFile& f) {
             // Each new node hangs below the one added last, starting from node 4, which makes a
             // single chain of 300 and passes the limit of 256.
             for (int i = 0; i < 300; ++i) f.AddNode({{"name", "Link"}}, static_cast<int>(f.json["nodes"].size()) - 1);
         },
         "deeper than 256 levels"},
        {"skin joint that does not exist",
         [](GltfFile& f) {
             // Starts over from the arm, because this damage needs a skin.
             f = testing_support::ArmModel();
             f.json["skins"][0]["joints"][1] = 99;
         },
         "skin 0 names a joint that does not exist"},
        {"vertex joint beyond its skin",
         [](GltfFile& f) {
             f = testing_support::ArmModel();
             // The joint list shrinks to one entry while the vertices still refer to joint 1, so
             // the only valid index is now 0.
             f.json["skins"][0]["joints"] = {1};
         },
         "uses joint 1 of a skin with 1"},
        {"animation with fewer values than keys",
         [](GltfFile& f) {
             f = testing_support::ArmModel();
             // Lowers the count of the sampler's values and leaves its two key times as they were.
             f.json["accessors"][f.json["animations"][1]["samplers"][0]["output"].get<int>()]["count"] = 1;
         },
         "animation 1 channel 0 has 1 values for 2 keys"},
        {"animation keys going back in time",
         [](GltfFile& f) {
             f = testing_support::ArmModel();
             // Two key times in falling order, put in place of the clip's own.
             const float back[] = {1, 0};
             const int times = f.AddAccessor(back, sizeof back, 5126, 2, "SCALAR");
             f.json["animations"][0]["samplers"][0]["input"] = times;
         },
         "key times must start at 0 or later and never go back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh model for every case, so no damage carries over into the next.
        GltfFile f = testing_support::RoomModel();
        c.mutate(f);
        // The case's position in the array makes the name unique, giving broken0.glb, broken1.glb
        // and so on, so an error can be tied to the file that caused it.
        const std::string file = std::string("broken") + std::to_string(&c - cases) + (c.glb ? ".glb" : ".gltf");
        if (c.glb) f.WriteGlb(Model(file));
        else {
            // A case that set a uri of its own is written as it stands, since embedding the buffer
            // would replace the very thing under test. The others get their binary data embedded.
            std::string text = (f.json["buffers"][0].contains("uri") ? f.json : f.Embedded()).dump();
            // The JSON library cannot write a number this large, so the case leaves a marker
            // string, and its six characters, quotes included, are swapped for a bare 1e999 in the
            // finished text.
            if (auto at = text.find("\"HUGE\""); at != std::string::npos) text.replace(at, 6, "1e999");
            std::ofstream(Model(file)) << text;
        }
        // Scenes name a model without its extension.
        const std::string name = file.substr(0, file.find('.'));
        // Created inside the loop, so it holds the lines of this case alone.
        LogCapture log;
        // The load as a whole still succeeds; a broken model costs only its own content.
        ASSERT_TRUE(LoadScene(Json::array({Json{{"id", 1}, {"name", "House"}, {"model", name}}, Json{{"id", 2}, {"name", "After"}}})));
        int errors = 0;
        for (const LogLine& line : log.Lines())
            if (line.level == LogLevel::Error) {
                ++errors;
                EXPECT_NE(line.text.find(file), std::string::npos) << line.text;
                EXPECT_NE(line.text.find(c.why), std::string::npos) << line.text;
            }
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(world.Find("After")) << "the rest of the scene loads";
        // The House object itself remains, because it belongs to the scene and not to the model.
        EXPECT_EQ(world.Find("House")->GetTransform().ChildCount(), 0) << "nothing of the model is made";
    }
}

// A 1 x 1 PNG; bytes 16 to 23 of it are its width and height.
const unsigned char kPixelPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
    0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x64, 0xf8, 0xcf, 0x50, 0x0f, 0x00, 0x03, 0x86, 0x01, 0x80,
    0x5a, 0x34, 0x7d, 0x6b, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

TEST_F(ModelFiles, ImagesBesideAGltfAreKeptEncodedAndHugeClaimsRefused) {
    GltfFile room = testing_support::RoomModel();
    room.json["images"] = Json::array({Json{{"uri", "pixel.png"}}});
    room.json["textures"] = Json::array({Json{{"source", 0}}});
    room.json["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
    room.WriteGltf(Model("room.gltf"));
    // Binary mode keeps Windows from altering bytes that look like line ends, and the temporary
    // stream closes the file before the read below.
    std::ofstream(Model("pixel.png"), std::ios::binary).write(reinterpret_cast<const char*>(kPixelPng), sizeof kPixelPng);
    std::string error;
    auto m = Model::Read(Model("room.gltf"), &error);
    ASSERT_TRUE(m) << error;
    ASSERT_EQ(m->images.size(), 1u);
    // The size matches the file on disk, so the bytes are kept as they came, while the width is
    // already known from the header.
    EXPECT_EQ(m->images[0].encoded.size(), sizeof kPixelPng) << "not decoded until drawn";
    EXPECT_EQ(m->images[0].width, 1);
    EXPECT_EQ(m->materials[0].baseColorImage, 0);

    // The header claims 16000 x 16000 pixels (a gigabyte decoded, which stb would still
    // try): refused before a byte is decoded.
    unsigned char huge[sizeof kPixelPng];
    std::memcpy(huge, kPixelPng, sizeof huge);
    // PNG stores sizes with the high byte first, so 0x3e and 0x80 in the last two bytes of the
    // width and of the height make 0x3e80, which is 16000.
    huge[18] = huge[22] = 0x3e;
    huge[19] = huge[23] = 0x80;
    std::ofstream(Model("pixel.png"), std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(huge), sizeof huge);
    // The .gltf is unchanged and only the picture beside it differs, so the refusal must come from
    // the image's header.
    EXPECT_FALSE(Model::Read(Model("room.gltf"), &error));
    EXPECT_NE(error.find("image 0 claims 16000x16000 pixels"), std::string::npos) << error;
}

TEST_F(ModelFiles, NamesFromSceneDataStayPlainAndAMissingModelSaysSo) {
    LogCapture log;
    // The load succeeds although neither model can be placed. The first name would climb out of
    // the models folder and is refused as a name; the second is a proper name with no file behind
    // it.
    ASSERT_TRUE(LoadScene(Json::parse(R"([{"id": 1, "name": "A", "model": "../scenes/S"}, {"id": 2, "name": "B", "model": "gone"}])")));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "model name '../scenes/S' is not a plain name"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "model 'gone' does not exist"));
}

}  // namespace

// Files the model fuzzer found faults with (tests/fixtures/models/found): each is refused with
// its reason and nothing is read out of bounds (the debug build's sanitizers watch this).
TEST(ModelFilesFound, EveryFileTheFuzzerFoundIsRefused) {
    const std::filesystem::path folder = testing_support::Fixture("models/found");
    // Counted so that an empty folder fails the test instead of passing with nothing checked.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        // Declared inside the loop, so a message from an earlier file cannot satisfy the check for
        // this one.
        std::string error;
        EXPECT_EQ(engine::Model::Read(entry.path().string(), &error), nullptr);
        EXPECT_NE(error.find(entry.path().filename().string()), std::string::npos) << error;
    }
    EXPECT_GT(files, 0);
}
