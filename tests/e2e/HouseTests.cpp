// The house as the gameplay scene's world, loaded headless: the navigation mesh reaches every
// room of the three storeys, both ends of the staircase, the garden and the garage from the
// first level's spawn, and every way point and item point; and the first-person player,
// driven by scripted keys (tests/fixtures/input/StairClimb.txt), climbs the staircase from
// the ground floor to the upper floor. The room doors hang closed on their hinges, stop a
// ray, open for an enemy walking into their doorway and close after her; the elevator
// rides to the upper stop and swaps its stop doors; and the probe, driven by scripted keys
// (tests/fixtures/input/KitchenCutter.txt), picks the cutter in the kitchen and drops it on
// the kitchen floor.
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/character/FirstPersonController.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Application.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneIO.h"
#include "engine/ui/ScriptInputSource.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/doors/DoorOpenWhenEnemyHitScript.h"
#include "game/doors/DoorRotationLite.h"
#include "game/fixtures/ElevatorScript.h"
#include "game/enemies/EnemyScript.h"
#include "game/interaction/DetectObjectThroughRayCast.h"
#include "RunSupport.h"
#include "support/TempDir.h"
#include "support/WorldSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

// The gameplay scene with the systems the runner gives it, in a fresh session at `level`.
class HouseWorld {
public:
    explicit HouseWorld(int level = 1, std::unique_ptr<InputSource> input = nullptr) {
        game::RegisterGameTypes();
        Layers::LoadNames(Assets::Path("settings/layers.json"));
        Application::SetPersistentDataPath(dir.Path());
        GameManager::Instance() = GameManager();
        SaveData::Instance = SaveData();
        GameManager::Instance().CurrentLevel = level;
        world.SetDeterministicLoads(true);
        world.AddSystem(std::make_unique<InputSystem>(std::move(input)));
        world.AddSystem(std::make_unique<UiSystem>(world));
        PhysicsSystem::Of(world);
        nav = world.AddSystem(std::make_unique<NavigationSystem>(world));
        world.AddSystem(std::make_unique<AnimationSystem>());
        world.AddSystem(std::make_unique<AudioSystem>(MakeAudioOutput(true)));
        loaded = world.LoadSceneNow("GamePlay");
    }

    testing_support::TempDir dir;
    World world;
    NavigationSystem* nav = nullptr;
    bool loaded = false;
};

struct Place {
    const char* name;
    Vec3 at;  // plan metres, on the floor
};

// A point in every room, the ends of both stairs' flights, the garden and the garage.
const Place kPlaces[] = {
    {"cellar boiler room", {2.5f, -2.8f, 2.5f}},
    {"cellar storeroom", {2.5f, -2.8f, 8.0f}},
    {"cellar main room", {7.0f, -2.8f, 4.0f}},
    {"cellar foot of the stairs", {9.5f, -2.8f, 4.2f}},
    {"hall", {7.0f, 0.0f, 3.0f}},
    {"parlour", {2.5f, 0.0f, 2.5f}},
    {"kitchen", {2.5f, 0.0f, 7.0f}},
    {"pantry", {1.2f, 0.0f, 9.8f}},
    {"dining room", {7.0f, 0.0f, 10.2f}},
    {"bathroom", {11.0f, 0.0f, 9.0f}},
    {"ground corridor", {12.0f, 0.0f, 2.0f}},
    {"laundry", {13.3f, 0.0f, 6.0f}},
    {"ground foot of the stairs", {9.5f, 0.0f, 4.2f}},
    {"stair landing", {10.0f, 1.4f, 7.0f}},
    {"top of the stairs", {10.5f, 2.8f, 4.2f}},
    {"Hagwen's bedroom", {2.5f, 2.8f, 2.5f}},
    {"nursery", {2.5f, 2.8f, 8.0f}},
    {"study", {7.0f, 2.8f, 8.0f}},
    {"upper corridor", {7.3f, 2.8f, 1.5f}},
    {"upper landing", {12.0f, 2.8f, 2.0f}},
    {"linen room", {13.3f, 2.8f, 6.0f}},
    {"guest room", {11.0f, 2.8f, 9.5f}},
    {"garden by the well", {4.5f, 0.0f, 17.0f}},
    {"garden behind the pantry", {1.25f, 0.0f, 12.5f}},
    {"garage", {15.5f, 0.0f, 6.5f}},
};

Vec3 SpawnOfLevelOne(World& world) {
    GameObject* level = world.Find("Level_1");
    if (!level) return Vec3(0);
    for (Transform* t : level->GetTransform().Children())
        if (t->GetGameObject().Name() == "PlayerSpawn") return t->Position();
    return Vec3(0);
}

// A complete path whose end lies at the goal (not on another storey the search snapped to).
void ExpectReachable(const NavigationSystem& nav, const Vec3& from, const Vec3& to, const std::string& what) {
    NavMeshPath path;
    EXPECT_TRUE(nav.CalculatePath(from, to, path)) << what;
    ASSERT_FALSE(path.corners.empty()) << what;
    const Vec3 end = path.corners.back();
    EXPECT_LT(glm::distance(Vec2(end.x, end.z), Vec2(to.x, to.z)), 0.5f) << what;
    EXPECT_LT(std::abs(end.y - to.y), 0.5f) << what;
}

TEST(HouseNavigation, EveryRoomStairEndGardenAndGarageIsReachableFromTheFirstSpawn) {
    HouseWorld house;
    ASSERT_TRUE(house.loaded);
    ASSERT_TRUE(house.nav->HasNavMesh());
    const Vec3 spawn = SpawnOfLevelOne(house.world);
    Vec3 onFloor;
    ASSERT_TRUE(house.nav->SamplePosition(spawn - Vec3(0, 0.85f, 0), 0.5f, onFloor));
    for (const Place& place : kPlaces) ExpectReachable(*house.nav, onFloor, place.at, place.name);
}

TEST(HouseNavigation, WayPointsCrossTheStoreysAndTheyAndTheItemPointsAreReachable) {
    HouseWorld house;
    ASSERT_TRUE(house.loaded);
    const Vec3 spawn = SpawnOfLevelOne(house.world) - Vec3(0, 0.85f, 0);
    const auto wayPoints = house.world.FindGameObjectsWithTag("WayPoint");
    EXPECT_GE(wayPoints.size(), 8u);
    int cellar = 0, ground = 0, upper = 0;
    for (GameObject* w : wayPoints) {
        const float y = w->GetTransform().Position().y;
        cellar += y < -1;
        ground += y > -1 && y < 1;
        upper += y > 2;
        ExpectReachable(*house.nav, spawn, w->GetTransform().Position(), w->Name());
    }
    EXPECT_GT(cellar, 0);
    EXPECT_GT(ground, 0);
    EXPECT_GT(upper, 0);
    // Item points stand on shelves and tables: the agent reaches the floor beside them.
    const auto itemPoints = house.world.FindGameObjectsWithTag("RandomPoints");
    EXPECT_GE(itemPoints.size(), 2u);
    for (GameObject* p : itemPoints) {
        Vec3 near;
        EXPECT_TRUE(house.nav->SamplePosition(p->GetTransform().Position(), 1.5f, near)) << p->Name();
        NavMeshPath path;
        EXPECT_TRUE(house.nav->CalculatePath(spawn, near, path)) << p->Name();
    }
}

TEST(HouseWalk, ScriptedKeysTakeThePlayerUpTheStaircaseToTheUpperFloor) {
    auto script = std::make_unique<ScriptInputSource>();
    ASSERT_TRUE(script->Load(testing_support::Fixture("input/StairClimb.txt")));
    HouseWorld house(1, std::move(script));
    ASSERT_TRUE(house.loaded);
    house.world.Tick(1.0f / 60);  // the level controller places and switches on the player
    GameObject* player = house.world.Find("Player_1");
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->ActiveInHierarchy());
    // At the foot of the ground floor's first flight, looking north up it.
    player->GetTransform().SetPositionAndRotation(Vec3(9.5f, 0.85f, 4.1f), Quat(1, 0, 0, 0));
    // The look turns the body from where it was told last; it is told again here.
    auto* controller = player->GetComponent<FirstPersonController>();
    ASSERT_NE(controller, nullptr);
    controller->look.Init(player->GetTransform(), &controller->camera->GetTransform());
    float highest = 0;
    for (int frame = 0; frame < 5 * 60; ++frame) {
        house.world.Tick(1.0f / 60);
        highest = std::max(highest, player->GetTransform().Position().y);
    }
    const Vec3 at = player->GetTransform().Position();
    EXPECT_NEAR(at.y, 2.8f + 0.85f, 0.1f);  // standing on the upper floor
    EXPECT_LT(at.z, 4.5f);                   // off the flight, at the top of the stairs
    EXPECT_GT(at.x, 10.0f);
    EXPECT_LT(highest, 2.8f + 0.85f + 0.2f);  // climbed, never jumped or thrown up
}

TEST(HouseWalk, ScriptedKeysTakeThePlayerUpTheLoftStairToTheFan) {
    auto script = std::make_unique<ScriptInputSource>();
    ASSERT_TRUE(script->Load(testing_support::Fixture("input/LoftClimb.txt")));
    HouseWorld house(1, std::move(script));
    ASSERT_TRUE(house.loaded);
    house.world.Tick(1.0f / 60);
    GameObject* player = house.world.Find("Player_1");
    ASSERT_NE(player, nullptr);
    // In the upper corridor before the loft stair's foot, looking south up it.
    player->GetTransform().SetPositionAndRotation(Vec3(5.575f, 2.8f + 0.85f, 5.2f), Quat(0, 0, 1, 0));
    auto* controller = player->GetComponent<FirstPersonController>();
    ASSERT_NE(controller, nullptr);
    controller->look.Init(player->GetTransform(), &controller->camera->GetTransform());
    float highest = 0;
    for (int frame = 0; frame < 4 * 60; ++frame) {
        house.world.Tick(1.0f / 60);
        highest = std::max(highest, player->GetTransform().Position().y);
    }
    const Vec3 at = player->GetTransform().Position();
    EXPECT_GT(at.y, 5.6f);                    // up at the hatch
    EXPECT_LT(at.z, 3.0f);                    // at the top of the stair, before the fan
    EXPECT_GT(at.z, 2.35f);                   // the fan keeps the player out of the attic
    EXPECT_LT(highest, 5.6f + 0.85f + 0.2f);  // climbed, never jumped or thrown up
}

// Each objective of a level is done by walking into its finish point while it is the one
// shown; a finish point not yet shown does nothing, and the last one wins the level.
TEST(HouseObjectives, WalkingIntoTheShownFinishPointCompletesItsObjective) {
    for (int level : {2, 3, 4, 5, 6}) {
        SCOPED_TRACE(level);
        HouseWorld house(level);
        ASSERT_TRUE(house.loaded);
        house.world.Tick(1.0f / 60);
        GameObject* player = house.world.FindWithTag("Player");
        ASSERT_NE(player, nullptr);
        const Vec3 away = player->GetTransform().Position();
        std::vector<GameObject*> points;
        for (Transform* t : house.world.Find("Level_" + std::to_string(level))->GetTransform().Children())
            if (t->GetGameObject().Name().rfind("FinishPoint_", 0) == 0) points.push_back(&t->GetGameObject());
        const int open = GameManager::Instance().Objectives;
        ASSERT_EQ(static_cast<int>(points.size()), open);
        auto visit = [&](GameObject* point) {
            player->GetTransform().SetPosition(point->GetTransform().Position() + Vec3(0, 0.85f, 0));
            for (int i = 0; i < 6; ++i) house.world.Tick(1.0f / 60);
            player->GetTransform().SetPosition(away);
            for (int i = 0; i < 6; ++i) house.world.Tick(1.0f / 60);
        };
        for (std::size_t k = 0; k < points.size(); ++k) {
            SCOPED_TRACE(points[k]->Name());
            EXPECT_TRUE(points[k]->ActiveSelf());
            if (k + 1 < points.size()) {
                EXPECT_FALSE(points[k + 1]->ActiveSelf());
                visit(points[k + 1]);
                EXPECT_EQ(GameManager::Instance().Objectives, open - static_cast<int>(k));
            }
            visit(points[k]);
            EXPECT_EQ(GameManager::Instance().Objectives, open - static_cast<int>(k) - 1);
        }
        for (int i = 0; i < 10 * 60 && house.world.GetTime().timeScale > 0; ++i) house.world.Tick(1.0f / 60);
        EXPECT_EQ(house.world.GetTime().timeScale, 0);  // won: the dialog froze the game
    }
}

TEST(HouseWalk, ScriptedKeysPickTheCutterInTheKitchenAndDropItOnTheFloor) {
    auto script = std::make_unique<ScriptInputSource>();
    ASSERT_TRUE(script->Load(testing_support::Fixture("input/KitchenCutter.txt")));
    HouseWorld house(2, std::move(script));  // a level without the tutorial over the controls
    ASSERT_TRUE(house.loaded);
    World& world = house.world;
    world.Tick(1.0f / 60);
    GameObject* player = world.Find("Player_1");
    ASSERT_NE(player, nullptr);
    auto* probe = player->GetComponent<DetectObjectThroughRayCast>();
    ASSERT_NE(probe, nullptr);
    GameObject* cutter = nullptr;
    for (auto& o : world.Objects())
        if (o->IsAlive() && o->CompareTag("Cutter")) cutter = o.get();
    ASSERT_NE(cutter, nullptr);

    // East of the kitchen table (where the controller settles it, clear of the furniture),
    // the eye on the middle of the cutter's box.
    player->GetTransform().SetPositionAndRotation(Vec3(4.3f, 0.85f, 7.5f), Quat(1, 0, 0, 0));
    world.Tick(1.0f / 60);
    auto* box = cutter->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    const Vec3 aim = cutter->GetTransform().TransformPoint(box->Center());
    auto* controller = player->GetComponent<FirstPersonController>();
    ASSERT_NE(controller, nullptr);
    Transform& eye = controller->camera->GetTransform();
    const Vec3 d = aim - eye.Position();
    const float yaw = std::atan2(d.x, d.z) * Math::Rad2Deg;
    const float pitch = -std::atan2(d.y, std::hypot(d.x, d.z)) * Math::Rad2Deg;
    player->GetTransform().SetRotation(Math::Euler(Vec3(0, yaw, 0)));
    eye.SetLocalEulerAngles(Vec3(pitch, 0, 0));
    controller->look.Init(player->GetTransform(), &eye);

    testing_support::RunFor(world, 0.4, 1.0f / 60);
    EXPECT_EQ(probe->ValueCheck, 5);
    EXPECT_TRUE(testing_support::Named(world, "PickButton_1")->ActiveSelf());
    testing_support::RunFor(world, 0.3, 1.0f / 60);  // E went down once
    ASSERT_TRUE(probe->beingCarried);
    EXPECT_EQ(probe->Hand(), cutter);
    EXPECT_EQ(cutter->GetTransform().Parent(), &testing_support::Named(world, "PickObjectLocation_1")->GetTransform());
    EXPECT_EQ(testing_support::Named(world, "ObjectName_1")->GetComponent<Text>()->text, "Cutter");
    EXPECT_TRUE(testing_support::Named(world, "DropButton_1")->ActiveSelf());
    EXPECT_FALSE(testing_support::Named(world, "PickButton_1")->ActiveSelf());

    testing_support::RunFor(world, 2.3, 1.0f / 60);  // the step aside, G, and the fall
    EXPECT_FALSE(probe->beingCarried);
    EXPECT_EQ(cutter->GetTransform().Parent(), nullptr);
    const Vec3 landed = cutter->GetTransform().Position();
    // Down from the table's height to the floor. (A thin thing falling onto the floor's
    // triangles comes to rest a little inside the floor's slab: see the architecture notes.)
    EXPECT_LT(landed.y, 0.1f);
    EXPECT_GT(landed.x, 0.5f);  // in the kitchen
    EXPECT_LT(landed.x, 4.9f);
    EXPECT_GT(landed.z, 7.9f);
    EXPECT_LT(landed.z, 10.5f);

    // The landing raised the noise, and the player's health keeps the cutter as its source.
    ASSERT_NE(cutter->GetComponent("ObjectHitGroundScript"), nullptr);
    EXPECT_TRUE(EnemyScript::ObjectHitonGroundCheck);
    const Json dump = SceneIO::DumpScene(world);
    const Json* body = e2e::FindObject(dump["objects"], "Player_1");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(e2e::FieldsOf(*body, "PlayerHealthScript")["TempGameObject"]["object"], cutter->Id());
}

// Walking into a tap's volume turns on both of its fixture's taps; the stop volume at the
// bathroom door turns every tap off.
TEST(HouseTaps, TheTapVolumesRunTheWaterAndTheStopVolumeEndsIt) {
    HouseWorld house(2);
    ASSERT_TRUE(house.loaded);
    World& world = house.world;
    world.Tick(1.0f / 60);
    GameObject* player = world.FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    auto* probe = player->GetComponent<DetectObjectThroughRayCast>();
    ASSERT_NE(probe, nullptr);
    for (GameObject* water : {probe->FirstParticle.Get(), probe->SecondParticle.Get(), probe->ThirdParticle.Get(),
                              probe->ForthParticle.Get()}) {
        ASSERT_NE(water, nullptr);
        EXPECT_EQ(water->Name(), "Water");
    }
    auto playing = [&](const char* fixture) {
        int n = 0;
        for (auto* fx : world.FindObjectsOfType<ParticleSystem>())
            for (const Transform* t = &fx->GetTransform(); t; t = t->Parent())
                if (t->GetGameObject().Name() == fixture) {
                    n += fx->GetGameObject().Name() == "Water" && fx->IsPlaying();
                    break;
                }
        return n;
    };
    auto stand = [&](const char* volume) {
        GameObject* v = world.FindWithTag(volume);  // the fixtures have nodes of the same names
        ASSERT_NE(v, nullptr) << volume;
        player->GetTransform().SetPosition(v->GetTransform().Position() + Vec3(0, -0.15f, 0));
        for (int i = 0; i < 10; ++i) world.Tick(1.0f / 60);
    };
    EXPECT_EQ(playing("Bathtub") + playing("WashBasin") + playing("KitchenSink"), 0);
    stand("Tap1");
    EXPECT_EQ(playing("Bathtub"), 2);
    EXPECT_EQ(playing("WashBasin"), 0);
    stand("Tap2");
    EXPECT_EQ(playing("WashBasin"), 2);
    stand("TapStop");
    EXPECT_EQ(playing("Bathtub") + playing("WashBasin"), 0);
}

}  // namespace

// Every room door's leaf swings on its own origin; its doorway's volume names that leaf.
TEST(HouseDoors, ClosedDoorsStopARayAndOpenForAnEnemyInTheDoorway) {
    HouseWorld house;
    ASSERT_TRUE(house.loaded);
    house.world.Tick(1.0f / 60);
    auto volumes = house.world.FindObjectsOfType<DoorOpenWhenEnemyHitScript>();
    ASSERT_GE(volumes.size(), 19u);
    for (DoorOpenWhenEnemyHitScript* v : volumes) {
        ASSERT_TRUE(v->Door) << v->Name();
        auto* door = v->Door->GetComponent<DoorRotationLite>();
        ASSERT_NE(door, nullptr) << v->Name();
        EXPECT_EQ(door->Hinge(), nullptr);
        EXPECT_EQ(v->Door->Tag(), "Door");
        EXPECT_TRUE(v->Door->GetTransform().IsChildOf(*v->GetTransform().Parent())) << v->Name();
    }
    // The parlour's east door: a ray along the doorway's axis meets the closed leaf.
    DoorOpenWhenEnemyHitScript* volume = nullptr;
    for (DoorOpenWhenEnemyHitScript* v : volumes)
        if (v->GetTransform().Parent()->GetGameObject().Name() == "Ground_Parlour_Wall_E_Door0_Hinge") volume = v;
    ASSERT_NE(volume, nullptr);
    GameObject* leaf = volume->Door.Get();
    Transform& doorway = volume->GetTransform();
    const Vec3 across = doorway.Rotation() * Math::Forward;
    const Vec3 middle = doorway.Position();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(house.world, middle - across * 1.5f, across, hit, 3.0f));
    EXPECT_EQ(hit.gameObject, leaf);

    GameObject* her = house.world.CreateObject("Visitor");
    her->SetTag("Enemy");
    her->GetTransform().SetPosition(middle - across * 3.0f);
    her->AddComponent<CapsuleCollider>();
    her->AddComponent<Rigidbody>()->isKinematic = true;
    const Quat closed = leaf->GetTransform().Rotation();
    auto run = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) house.world.Tick(1.0f / 60);
    };
    run(0.2f);
    her->GetTransform().SetPosition(middle);
    run(0.6f);
    EXPECT_NEAR(Math::Angle(leaf->GetTransform().Rotation(), closed), 90, 0.1f);
    EXPECT_FALSE(Physics::Raycast(house.world, middle - across * 1.5f, across, hit, 3.0f) && hit.gameObject == leaf);
    her->GetTransform().SetPosition(middle + across * 3.0f);
    run(0.6f);
    EXPECT_NEAR(Math::Angle(leaf->GetTransform().Rotation(), closed), 0, 0.1f);
}

TEST(HouseDoors, TheElevatorRidesUpAndSwapsItsStopDoors) {
    HouseWorld house;
    ASSERT_TRUE(house.loaded);
    auto* lift = house.world.FindObjectOfType<ElevatorScript>();
    ASSERT_NE(lift, nullptr);
    auto open = [&](GameObject* leaf) {
        return Math::Angle(leaf->GetTransform().LocalRotation(), Quat(1, 0, 0, 0)) > 89;
    };
    auto run = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) house.world.Tick(1.0f / 60);
    };
    run(0.5f);
    EXPECT_TRUE(open(lift->Door2.Get()));
    EXPECT_FALSE(open(lift->Door1.Get()));
    EXPECT_FALSE(open(lift->Door3.Get()));
    lift->PointCheck = 3;
    lift->PerformAction();
    run(lift->animationTime + 0.5f);
    EXPECT_EQ(lift->Elevator->GetTransform().LocalPosition(), lift->ThirdPoint);
    EXPECT_FALSE(open(lift->Door2.Get()));
    EXPECT_TRUE(open(lift->Door3.Get()));
}

