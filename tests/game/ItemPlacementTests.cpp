// The item spawners on a small fixture scene (tests/fixtures/scenes/ItemPlacement.json):
// five spawn points tagged "RandomPoints" (each turned its own way), an untagged point the
// scene gives ObjectRandomAppearScript, three shelves and a drink; each spawner sits on an
// inactive object of its own, so a test starts only the one it looks at. The templates are
// tests/fixtures/assets/templates/{Gem,Coin,Key,Cup}.json.
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Template.h"
#include "game/GameTypes.h"
#include "game/items/BatteryandOilSpawnScript.h"
#include "game/items/DrinkSpawnScript.h"
#include "game/items/ObjectRandomAppearScript.h"
#include "support/TempDir.h"
#include "support/WorldSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Place reads the first `items` names from here and trims the spawner's AllObjectsAppear to the
// same count, so both lists must keep the same order. A different order would make it look for
// copies under the wrong names.
const char* const kItems[] = {"Gem", "Coin", "Key", "Cup"};

bool Near(const Vec3& a, const Vec3& b) { return glm::length(a - b) < 1e-4f; }
// A quaternion and its negation are the same rotation, hence the absolute value: (1,0,0,0) against
// (-1,0,0,0) gives -1 and still matches. The dot product is the cosine of half the angle between
// them, so the tolerance accepts about half a degree.
bool SameTurn(const Quat& a, const Quat& b) { return std::abs(glm::dot(a, b)) > 1 - 1e-5f; }

struct Placement {
    std::vector<std::string> where;  // "Gem@Point3", in the templates' order
    bool warned = false;             // a line named what was not placed
};

class ItemPlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        game::RegisterGameTypes();
        Assets::SetRoot(testing_support::Fixture("assets"));
        // Emptied here and again in TearDown, after each change of root, so a template loaded
        // under one root is not reused under another.
        Template::ClearCache();
    }
    void TearDown() override {
        Assets::SetRoot("");
        Template::ClearCache();
        Log::SetConsole(true);
    }

    // Starts the spawner on `spawner` with the first `points` spawn points and the first
    // `items` templates, and reads back where each copy went.
    Placement Place(const std::string& spawner, int points, int items, std::uint64_t seed) {
        // Capturing starts before the world exists, so warnings from loading, activation and the
        // tick are all seen below.
        LogCapture log;
        World world;
        // ASSERT_TRUE returns without a value and cannot be used in a function that returns a
        // Placement.
        EXPECT_TRUE(world.LoadSceneNow(testing_support::Fixture("scenes/ItemPlacement.json")));
        GameObject* holder = testing_support::Named(world, spawner);
        if (auto* s = holder->GetComponent<BatteryandOilSpawnScript>()) {
            s->RandomSpawnPoints.resize(points);
            s->AllObjectsAppear.resize(items);
        }
        if (auto* s = holder->GetComponent<ObjectRandomAppearScript>()) {
            // This script finds its points by tag, so the surplus ones lose theirs: with `points`
            // at 2, Point2 to Point4 drop out. It has to happen before the spawner is activated.
            for (int i = points; i < 5; ++i) testing_support::Named(world, "Point" + std::to_string(i))->SetTag("Untagged");
            s->AllObjectsAppear.resize(items);
        }
        // Seeded after loading and right before activation, so random draws made while loading
        // cannot shift the placement.
        Random::InitState(seed);
        holder->SetActive(true);
        world.Tick(0.02f);

        Placement out;
        std::set<std::string> taken;
        for (int i = 0; i < items; ++i) {
            std::vector<GameObject*> copies;
            // Only living objects without a parent count, so a child that shares an item's name is
            // not taken for a copy.
            for (auto& o : world.Objects())
                if (o->IsAlive() && o->Name() == kItems[i] && !o->GetTransform().Parent()) copies.push_back(o.get());
            // An unplaced item leaves no entry, which makes the size of `where` the number of
            // items placed.
            if (copies.empty()) continue;
            EXPECT_EQ(copies.size(), 1u) << kItems[i];
            const Transform& at = copies.front()->GetTransform();
            std::string point;
            for (int p = 0; p < 5; ++p) {
                const Transform& spot = testing_support::Named(world, "Point" + std::to_string(p))->GetTransform();
                // Position and turn must both match; a copy on the right spot with another
                // rotation leaves `point` empty and fails below.
                if (Near(at.Position(), spot.Position()) && SameTurn(at.Rotation(), spot.Rotation()))
                    point = "Point" + std::to_string(p);
            }
            EXPECT_FALSE(point.empty()) << kItems[i] << " is at no spawn point";
            EXPECT_TRUE(taken.insert(point).second) << point << " holds two items";
            out.where.push_back(std::string(kItems[i]) + "@" + point);
        }
        out.warned = log.Contains(LogLevel::Warning, "not placed");
        return out;
    }
};

// Both placing spawners: each item on its own point, what does not fit named once, and
// ObjectRandomAppearScript on the tagged points whatever the scene gave it.
TEST_F(ItemPlacementTest, EveryItemGetsAPointOfItsOwnAndWhatDoesNotFitIsLogged) {
    struct Case {
        int points, items;
        std::size_t placed;
        bool warned;
    };
    // The placed count is the smaller of points and items, and a warning is due only when items
    // outnumber points: 2 points for 4 items place 2 and warn, while 5 points for 2 items leave
    // spares silently.
    const Case cases[] = {{3, 3, 3, false}, {5, 2, 2, false}, {2, 4, 2, true}, {1, 1, 1, false}, {0, 2, 0, true}};
    for (const char* spawner : {"OilSpawner", "RandomSpawner"}) {
        for (const Case& c : cases) {
            for (std::uint64_t seed : {1u, 2u, 3u}) {
                SCOPED_TRACE(std::string(spawner) + " points " + std::to_string(c.points) + " items " +
                             std::to_string(c.items) + " seed " + std::to_string(seed));
                const Placement p = Place(spawner, c.points, c.items, seed);
                EXPECT_EQ(p.where.size(), c.placed);
                EXPECT_EQ(p.warned, c.warned);
                // The last character is the point's digit, so "Gem@Point3" yields 3; this relies
                // on single-digit point names.
                for (const std::string& w : p.where)  // only the points in play
                    EXPECT_LT(w.back() - '0', c.points) << w;
            }
        }
    }
}

TEST_F(ItemPlacementTest, TheSameSeedReplaysAPlacementAndAnotherSeedChangesIt) {
    for (const char* spawner : {"OilSpawner", "RandomSpawner"}) {
        SCOPED_TRACE(spawner);
        // Three items on five points can fall 5 * 4 * 3 = 60 ways, so two seeds may coincide by
        // chance. Seeds 7 and 8 must differ here, and a change in how draws are made may call for
        // another pair.
        const Placement first = Place(spawner, 5, 3, 7);
        EXPECT_EQ(Place(spawner, 5, 3, 7).where, first.where);
        EXPECT_NE(Place(spawner, 5, 3, 8).where, first.where);
    }
}

// The three points of three items are all used, in an order that changes with the seed.
TEST_F(ItemPlacementTest, ThreeItemsOnThreePointsFillThemInADrawnOrder) {
    // Three items fill three points in 3! = 6 ways; the set drops repeats, so the test fails only
    // if all twelve seeds agree.
    std::set<std::vector<std::string>> orders;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) orders.insert(Place("OilSpawner", 3, 3, seed).where);
    EXPECT_GT(orders.size(), 1u);
}

TEST_F(ItemPlacementTest, TheDrinkGoesToOneOfItsPlacesAndKeepsItsTurn) {
    struct Case {
        int locations;
        std::uint64_t seed;
    };
    std::set<std::string> reached;
    for (const Case& c : {Case{1, 1}, Case{1, 2}, Case{1, 3}, Case{3, 1}, Case{3, 2}, Case{3, 3}, Case{3, 4},
                          Case{3, 5}, Case{3, 6}}) {
        SCOPED_TRACE("locations " + std::to_string(c.locations) + " seed " + std::to_string(c.seed));
        // Each case runs twice in a fresh world with the same seed, and both runs must end on the
        // same shelf.
        std::string twice[2];
        for (std::string& place : twice) {
            World world;
            ASSERT_TRUE(world.LoadSceneNow(testing_support::Fixture("scenes/ItemPlacement.json")));
            GameObject* holder = testing_support::Named(world, "DrinkSpawner");
            holder->GetComponent<DrinkSpawnScript>()->Location.resize(c.locations);
            GameObject* drink = testing_support::Named(world, "Drink");
            // Copied before activation, so it still holds the original turn after the spawner has
            // moved the drink.
            const Quat turn = drink->GetTransform().Rotation();
            Random::InitState(c.seed);
            holder->SetActive(true);
            world.Tick(0.02f);
            for (int i = 0; i < 3; ++i) {
                const Vec3 shelf = testing_support::Named(world, "Shelf" + std::to_string(i))->GetTransform().Position();
                if (Near(drink->GetTransform().Position(), shelf)) place = "Shelf" + std::to_string(i);
            }
            EXPECT_TRUE(SameTurn(drink->GetTransform().Rotation(), turn));
        }
        EXPECT_EQ(twice[0], twice[1]);
        // Two runs that both miss every shelf would compare equal above, so an empty name has to
        // be ruled out separately.
        ASSERT_FALSE(twice[0].empty());
        // With a single location no seed may change the result; only runs with three locations
        // count towards the variety checked at the end.
        if (c.locations == 1) {
            EXPECT_EQ(twice[0], "Shelf0");
        } else {
            reached.insert(twice[0]);
        }
    }
    EXPECT_GT(reached.size(), 1u);
}

TEST_F(ItemPlacementTest, ADrinkWithoutPlacesStaysWhereItIs) {
    LogCapture log;
    World world;
    ASSERT_TRUE(world.LoadSceneNow(testing_support::Fixture("scenes/ItemPlacement.json")));
    GameObject* holder = testing_support::Named(world, "DrinkSpawner");
    holder->GetComponent<DrinkSpawnScript>()->Location.clear();
    holder->SetActive(true);
    world.Tick(0.02f);
    // The drink's position in the scene file; moving it there means changing it here.
    EXPECT_TRUE(Near(testing_support::Named(world, "Drink")->GetTransform().Position(), {0, 0, -9}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no Location"));
}

}  // namespace
