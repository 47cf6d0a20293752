// The committed house models, read as the game reads them: the storeys stand where the floor
// plan (tools/assets/house_plan.json) puts them, in the game's own frame, not mirrored, and
// their walls are wound outwards.
#include "engine/assets/Model.h"
#include "engine/platform/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace engine;

namespace {

std::shared_ptr<const Model> Shipped(const std::string& name) {
    std::string error;
    Log::SetConsole(false);
    auto m = Model::Read(testing_support::ShippedAssets() + "/models/" + name + ".glb", &error);
    Log::SetConsole(true);
    EXPECT_TRUE(m) << name << ": " << error;
    return m;
}

const ModelNode* Node(const Model& m, const std::string& path) {
    for (const ModelNode& n : m.nodes)
        if (n.path == path) return &n;
    return nullptr;
}

double SignedVolume(const Model& m, const ModelNode& n) {
    double v = 0;
    for (const ModelSubmesh& part : m.meshes[static_cast<std::size_t>(n.mesh)].parts) {
        const Mesh& mesh = *part.mesh;
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            const glm::dvec3 a = mesh.vertices[mesh.indices[i]].position,
                             b = mesh.vertices[mesh.indices[i + 1]].position,
                             c = mesh.vertices[mesh.indices[i + 2]].position;
            v += glm::dot(a, glm::cross(b, c)) / 6.0;
        }
    }
    return v;
}

// A root node's mesh bounds in the model's frame.
void ExpectWithin(const Model& m, const std::string& path, float x0, float z0, float x1, float z1) {
    SCOPED_TRACE(path);
    const ModelNode* n = Node(m, path);
    ASSERT_TRUE(n);
    ASSERT_EQ(n->parent, -1);
    ASSERT_GE(n->mesh, 0);
    const ModelMesh& mesh = m.meshes[static_cast<std::size_t>(n->mesh)];
    const Vec3 lo = n->position + mesh.boundsMin, hi = n->position + mesh.boundsMax;
    EXPECT_NEAR(lo.x, x0, 0.2f);
    EXPECT_NEAR(hi.x, x1, 0.2f);
    EXPECT_NEAR(lo.z, z0, 0.2f);
    EXPECT_NEAR(hi.z, z1, 0.2f);
}

}  // namespace

TEST(ShippedModels, TheGroundFloorStandsWhereThePlanPutsIt) {
    const auto m = Shipped("house_ground");
    ASSERT_TRUE(m);
    // The main door is in the south wall at x 7; its hinge is at the opening's west end.
    const ModelNode* mainDoor = Node(*m, "Ground_Hall_Wall_S_MainDoor_Hinge");
    ASSERT_TRUE(mainDoor);
    EXPECT_GE(mainDoor->position.x, 6.4f);
    EXPECT_LE(mainDoor->position.x, 7.5f);
    EXPECT_NEAR(mainDoor->position.z, 0, 1e-4);
    // The garage door is east, in the corridor's east wall (x 14) at z 2.
    const ModelNode* garageDoor = Node(*m, "Ground_Corridor_Wall_E_GarageDoor_Hinge");
    ASSERT_TRUE(garageDoor);
    EXPECT_NEAR(garageDoor->position.x, 14, 1e-4);
    EXPECT_NEAR(garageDoor->position.z, 2 - 0.45f, 1e-4);
    // Rooms at their plan rectangles: the hall X 5-9, Z 0-5.5; the parlour west of it.
    ExpectWithin(*m, "Ground_Hall_Floor", 5, 0, 9, 5.5f);
    ExpectWithin(*m, "Ground_Parlour_Floor", 0, 0, 5, 5.5f);
    ExpectWithin(*m, "Ground_Corridor_Floor", 9, 0, 14, 4);
}

TEST(ShippedModels, TheGarageIsEastOfTheHouse) {
    const auto m = Shipped("house_garage");
    ASSERT_TRUE(m);
    ExpectWithin(*m, "Garage_Garage_Floor", 14, -1, 20, 8);
}

TEST(ShippedModels, HingeMarkersTurnTheLeafAlongTheirWall) {
    const auto m = Shipped("house_ground");
    ASSERT_TRUE(m);
    // South and north walls run along x: the marker is not turned.
    const ModelNode* s = Node(*m, "Ground_Hall_Wall_S_MainDoor_Hinge");
    ASSERT_TRUE(s);
    EXPECT_NEAR(glm::length(s->rotation * Vec3(1, 0, 0) - Vec3(1, 0, 0)), 0, 1e-4);
    // East and west walls run along z: the leaf's local +x goes north from the hinge.
    const ModelNode* e = Node(*m, "Ground_Hall_Wall_E_0_Door0_Hinge");
    ASSERT_TRUE(e);
    EXPECT_NEAR(glm::length(e->rotation * Vec3(1, 0, 0) - Vec3(0, 0, 1)), 0, 1e-4);
}

TEST(ShippedModels, WallPiecesAreWoundOutwards) {
    for (const char* storey : {"house_cellar", "house_ground", "house_upper", "house_attic", "house_garage"}) {
        SCOPED_TRACE(storey);
        const auto m = Shipped(storey);
        ASSERT_TRUE(m);
        int walls = 0;
        for (const ModelNode& n : m->nodes) {
            if (n.mesh < 0 || n.hints.collider != ColliderHint::Box) continue;
            if (n.name.find("_Wall_") == std::string::npos) continue;
            ++walls;
            EXPECT_GT(SignedVolume(*m, n), 0) << n.name << " is inside out";
        }
        EXPECT_GT(walls, 0);
    }
}
