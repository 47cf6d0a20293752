// The house's loose objects and item places in the gameplay scene, loaded headless: nothing
// lands (and so nothing calls the enemies) when play starts, whatever the seed places where;
// the player's body walking into each knock volume near a doorway brings its object down to
// a floor tagged "Floor", which makes that object the noise's source; and the seed replays
// where the spawners put the spare battery, the fuel, the handle and the drink.
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/Assets.h"
#include "game/GameTypes.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/enemies/NoiseSignal.h"
#include "game/items/ObjectHitGroundScript.h"
#include "game/player/PlayerHealthScript.h"
#include "support/TempDir.h"
#include "support/WorldSteps.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

// The gameplay scene at level 1 with the systems a headless run has, its first frame run.
class House {
public:
    explicit House(std::uint64_t seed) {
        Log::SetConsole(false);
        game::RegisterGameTypes();
        Layers::LoadNames(Assets::Path("settings/layers.json"));
        Application::SetPersistentDataPath(dir.Path());
        GameManager::Instance() = GameManager();
        SaveData::Instance = SaveData();
        noise::Lower();
        Random::InitState(seed);
        PhysicsSystem::Of(world);
        world.AddSystem(std::make_unique<NavigationSystem>(world));
        world.AddSystem(std::make_unique<AudioSystem>(MakeAudioOutput(true)));
        loaded = world.LoadSceneNow("GamePlay");
        if (!loaded) return;
        // The noise's source is kept on the player's health component.
        if (GameObject* player = world.Find("Player_1"); player && !player->GetComponent<PlayerHealthScript>())
            player->AddComponent<PlayerHealthScript>();
        world.Tick(kFrame);
    }
    ~House() {
        noise::Lower();
        Log::SetConsole(true);
    }

    GameObject* Named(const std::string& name) const { return testing_support::Named(world, name); }
    // The child of `parent` called `name`.
    GameObject* Child(const std::string& parent, const std::string& name) const {
        GameObject* p = Named(parent);
        if (!p) return nullptr;
        for (Transform* t : p->GetTransform().Children())
            if (t->GetGameObject().Name() == name) return &t->GetGameObject();
        return nullptr;
    }

    testing_support::TempDir dir;
    World world;
    bool loaded = false;
};

// Where each copy of a spawned item and the drink stand, by name.
std::vector<std::string> Placement(World& world) {
    std::vector<std::string> out;
    for (auto& o : world.Objects()) {
        if (!o->IsAlive() || o->GetTransform().Parent()) continue;
        const std::string& n = o->Name();
        if (n != "Battery" && n != "FuelCan" && n != "Handle") continue;
        const Vec3 p = o->GetTransform().Position();
        out.push_back(n + " " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z));
    }
    const Vec3 drink = testing_support::Named(world, "BathDrink")->GetTransform().Position();
    out.push_back("BathDrink " + std::to_string(drink.x) + " " + std::to_string(drink.z));
    return out;
}

TEST(HouseLooseObjects, NothingLandsWhenPlayStartsAndEveryLooseObjectWaitsKinematic) {
    for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        House house(seed);
        ASSERT_TRUE(house.loaded);
        const auto loose = house.world.FindObjectsOfType<ObjectHitGroundScript>();
        std::set<std::string> kinds;  // the props, the drinks, the cutter and the spawned items
        for (ObjectHitGroundScript* o : loose) kinds.insert(o->Name());
        for (const char* kind : {"Plate", "Bowl", "Pot", "Pan", "Bottle", "Book", "BookStack", "Mug", "Jar", "Drink",
                                 "Cutter", "Battery", "FuelCan", "Handle"})
            EXPECT_EQ(kinds.count(kind), 1u) << kind;
        testing_support::RunFor(house.world, 3, kFrame);
        EXPECT_FALSE(noise::Pending());
        for (ObjectHitGroundScript* o : loose) {
            SCOPED_TRACE(o->Name());
            auto* body = o->GetComponent<Rigidbody>();
            ASSERT_NE(body, nullptr);
            EXPECT_TRUE(body->isKinematic);
            ASSERT_TRUE(o->Sound);
            EXPECT_NE(o->Sound->clip, nullptr);
            // The middle of the object is in the open, not inside the furniture it stands on.
            for (BoxCollider* box : o->GetGameObject().GetComponents<BoxCollider>()) {
                if (!box->IsTrigger()) continue;
                const Transform& t = o->GetTransform();
                const Vec3 middle = t.Position() + t.Rotation() * box->Center();
                for (Collider* c : Physics::OverlapSphere(house.world, middle, 0.004f, Layers::Everything,
                                                          QueryTriggerInteraction::Ignore))
                    EXPECT_EQ(&c->GetGameObject(), &o->GetGameObject()) << "inside " << c->GetGameObject().Name();
            }
        }
    }
}

// For each shelf object near a doorway: the player stands in its room (the doors are shut), walks
// into it, and the object comes down onto the floor of its room.
TEST(HouseLooseObjects, WalkingPastAShelfByADoorwayKnocksItsObjectDownToTheFloor) {
    struct Case {
        const char* entry;  // the placed model
        const char* node;   // its object that falls
        Vec3 from;          // where the player starts, on the floor
        float floor;        // the floor's height
    };
    const Case cases[] = {
        {"ParlourBook2", "BookStack", {2.9f, 0, 3.4f}, 0},
        {"KitchenPlate2", "Plate", {3.4f, 0, 8.05f}, 0},
        {"DiningBottle", "Bottle", {5.4f, 0, 8.9f}, 0},
        {"NurseryMug", "Mug", {3.4f, 2.8f, 8.0f}, 2.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        House house(1);
        ASSERT_TRUE(house.loaded);
        GameObject* volume = house.Child(c.entry, "KnockVolume");
        GameObject* object = house.Child(c.entry, c.node);
        GameObject* player = house.Named("Player_1");
        ASSERT_NE(volume, nullptr);
        ASSERT_NE(object, nullptr);
        ASSERT_NE(player, nullptr);
        auto* body = player->GetComponent<CharacterController>();
        player->GetTransform().SetPosition(c.from + Vec3(0, 0.85f, 0));
        house.world.Tick(kFrame);
        const Vec3 goal = volume->GetTransform().Position();
        for (int i = 0; i < 120 && object->GetComponent<Rigidbody>()->isKinematic; ++i) {
            Vec3 step = goal - player->GetTransform().Position();
            step.y = 0;
            if (glm::length(step) > 0.025f) step = glm::normalize(step) * 0.025f;  // 1.5 m/s
            body->Move(step + Vec3(0, -0.02f, 0));
            house.world.Tick(kFrame);
        }
        EXPECT_FALSE(object->GetComponent<Rigidbody>()->isKinematic) << "not knocked";
        testing_support::RunFor(house.world, 2.5, kFrame);
        EXPECT_TRUE(noise::Pending());
        EXPECT_EQ(noise::Source(house.world), object);
        EXPECT_NEAR(object->GetTransform().Position().y, c.floor, 0.25f);
    }
}

// Each kind of loose object let go above the kitchen floor lands with its own sound and
// becomes the noise's source.
TEST(HouseLooseObjects, EachKindFallsOnTheKitchenFloorWithItsOwnSound) {
    struct Case {
        const char* entry;
        const char* node;
        const char* clip;
    };
    const Case cases[] = {
        {"KitchenPlate1", "Plate", "plate_shatter"}, {"KitchenPot", "Pot", "pot_clang"},
        {"LaundryBottle", "Bottle", "bottle_clink"}, {"ParlourBook1", "Book", "book_thud"},
        {"KitchenMug", "Mug", "ceramic_knock"},      {"Cutter", "Cutter", "item_drop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        House house(1);
        ASSERT_TRUE(house.loaded);
        GameObject* object = house.Child(c.entry, c.node);
        ASSERT_NE(object, nullptr);
        object->GetTransform().SetPosition({1.6f, 1.0f, 6.4f});
        object->GetComponent<Rigidbody>()->isKinematic = false;
        testing_support::RunFor(house.world, 1.5, kFrame);
        EXPECT_EQ(noise::Source(house.world), object);
        int sounded = 0;
        auto* audio = house.world.GetSystem<AudioSystem>();
        for (const AudioEvent& e : static_cast<RecordingAudioOutput&>(audio->Output()).Events())
            if (e.kind == AudioEventKind::Play && e.object == c.node) {
                EXPECT_EQ(e.clip, c.clip);
                ++sounded;
            }
        EXPECT_GE(sounded, 1);
    }
}

// Whatever falls anywhere a player can drop it lands on a collider tagged "Floor": rooms of
// every storey, the stairs' ramps and landings, the loft stair, the pit's bottom, the garden,
// the garage, the board across the pantry's sill and the lift's cabin.
TEST(HouseLooseObjects, EveryFloorAThingCanLandOnIsTaggedFloor) {
    House house(1);
    ASSERT_TRUE(house.loaded);
    struct Case {
        const char* where;
        Vec3 at;  // plan metres, just above the floor
    };
    const Case cases[] = {
        {"cellar main room", {7.0f, -2.8f, 4.0f}},      {"cellar storeroom", {2.5f, -2.8f, 8.0f}},
        {"bottom of the pit", {7.3f, -5.0f, 9.2f}},     {"cellar flight", {9.5f, -2.1f, 5.4f}},
        {"kitchen", {2.5f, 0, 7.0f}},                   {"hall", {7.0f, 0, 3.0f}},
        {"stair landing", {10.0f, 1.4f, 7.0f}},         {"ground flight", {9.5f, 0.7f, 5.4f}},
        {"upper flight", {10.5f, 2.1f, 5.6f}},          {"upper landing", {12.0f, 2.8f, 2.0f}},
        {"nursery", {2.5f, 2.8f, 8.0f}},                {"loft stair", {5.575f, 4.2f, 3.6f}},
        {"attic", {3.0f, 5.6f, 4.0f}},                  {"garage", {15.5f, 0, 6.5f}},
        {"garden by the well", {4.5f, 0, 17.0f}},       {"garden behind the pantry", {1.25f, 0, 12.5f}},
        {"pantry sill", {1.25f, 0, 11.0f}},             {"lift cabin", {11.75f, 0, 4.75f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(house.world, c.at + Vec3(0, 1.0f, 0), Vec3(0, -1, 0), hit, 3.0f,
                                     Layers::DefaultRaycastMask, QueryTriggerInteraction::Ignore));
        EXPECT_EQ(hit.gameObject->Tag(), "Floor") << hit.gameObject->Name();
    }
}

TEST(HouseItemPlaces, TheSeedReplaysThePlacementAndAnotherSeedChangesIt) {
    std::vector<std::string> first, again, other;
    {
        House house(11);
        ASSERT_TRUE(house.loaded);
        first = Placement(house.world);
    }
    {
        House house(11);
        again = Placement(house.world);
    }
    {
        House house(12);
        other = Placement(house.world);
    }
    EXPECT_EQ(first.size(), 4u);  // one battery, one fuel can, one handle, the drink
    EXPECT_EQ(again, first);
    EXPECT_NE(other, first);
}

}  // namespace
