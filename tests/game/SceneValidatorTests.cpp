// The scene validator on fixture scenes that each hold one kind of problem, with the
// lookups and places the game's components declare.
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/platform/Files.h"
#include "engine/validate/SceneValidator.h"
#include "support/GameDataTest.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Runs the scene validator over small scene files and compares its problems and notes word for
// word with the expected lists. Fixture scenes go through Validate, which sets up a world with
// navigation and hands the file to ValidateScene; the later tests write their own scene into a
// temporary folder and call ValidateScene directly. A problem names its object by path from the
// root and by id, so renaming or renumbering objects in a scene, or rewording a message, means
// changing the expected text too.
class SceneValidatorTest : public testing_support::GameDataTest {
protected:
    // Each call uses a world of its own, so no objects or navigation mesh carry over between
    // fixtures. The navigation system is added before validation because the reachability and
    // ground checks need its mesh; the report is returned by value and outlives the world.
    ValidationReport Validate(const std::string& fixture) {
        World world;
        world.AddSystem(std::make_unique<NavigationSystem>(world));
        return ValidateScene(world, testing_support::Fixture("scenes/" + fixture + ".json"));
    }
};

TEST_F(SceneValidatorTest, EachFixtureReportsItsOneProblemByTheObjectsPathAndId) {
    struct Case {
        const char* fixture;
        std::vector<std::string> problems;
    };
    // Most fixtures give one line, while ValidateLights gives one for each of its three lights.
    // The light limits differ at their ends: range 0 and spot angle 180 are already refused, but
    // an intensity of 0 would pass.
    const std::vector<Case> cases = {
        {"ValidateClean", {}},
        {"ValidateMissingName",
         {"GameController (id 1): GameController finds an object named \"SFXController\", and the scene has none"}},
        {"ValidateDuplicateTag",
         {"SpareController (id 6): a second object tagged \"GameController\": GameController finds an object tagged "
          "\"GameController\" and expects exactly one; the first is GameController (id 1)"}},
        {"ValidateDanglingReference",
         {"GameController (id 1): component 'GameController', field 'Levels[0].Objectives[0].FinishPoint': "
          "reference to object 99 does not resolve"}},
        {"ValidateUnreachable",
         {"Level_1/FinishPoint_1 (id 12): cannot be reached on the navigation mesh from level 1's spawn "
          "Level_1/PlayerSpawn (id 11)"}},
        {"ValidateSpawnOffMesh",
         {"Level_1/PlayerSpawn (id 11): the player's spawn point of level 1 has no walkable ground within 1.5 m "
          "across and 2 m up or down"}},
        {"ValidateNoGround",
         {"Level_1/FinishPoint_1 (id 12): no walkable ground within 1.5 m across, 2 m down or 0.3 m up"}},
        // Each spawn needs only its own level's places (the start-up destroys the others), and
        // neither the controller's object nor the character it moves into place is a place.
        {"ValidateTwoLevels", {}},
        {"ValidateInsideWall", {"Level_1/FinishPoint_1 (id 12): stands inside the solid collider of Room/Wall (id 7)"}},
        {"ValidateLights",
         {"Lamp (id 20): point light has range 0 (needs more than 0)",
          "Spot (id 21): spot light has spot angle 180 (needs more than 0 and less than 180)",
          "Sun (id 22): directional light has intensity -1 (needs 0 or more)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const ValidationReport report = Validate(c.fixture);
        EXPECT_TRUE(report.loaded);
        // Whole lists are compared, so an extra problem, a lost one or a changed order fails the
        // case.
        EXPECT_EQ(report.problems, c.problems);
        // An empty list also shows that a mesh was built, since a scene without one leaves a note.
        // The streamed text is evaluated only on failure, so front() is never called on an empty
        // list.
        EXPECT_TRUE(report.notes.empty()) << report.notes.front();
    }
}

TEST_F(SceneValidatorTest, ASceneWithNothingToWalkOnSkipsReachabilityWithANote) {
    testing_support::TempDir scenes;
    const std::string path = scenes.File("Bare.json");
    // SFXController and the Counnter are there to satisfy GameController's lookups; without
    // either, a problem would be reported and the list would not be empty. The spawn point refers
    // to object 3, which stands later in the file, so references must resolve whatever the order
    // of objects.
    ASSERT_TRUE(Files::WriteAtomic(path, R"({"objects": [
        {"id": 1, "name": "GameController", "tag": "GameController", "components": [{"type": "GameController",
         "fields": {"Levels": [{"PrimaryPlayer": {"SpawnPoint": {"object": 3}}}]}}]},
        {"id": 2, "name": "SFXController"}, {"id": 4, "name": "Clock", "components": [{"type": "Counnter"}]},
        {"id": 3, "name": "PlayerSpawn"}]})"));
    World world;
    // Navigation is present here, so the note comes from the scene having nothing walkable and not
    // from a missing system.
    world.AddSystem(std::make_unique<NavigationSystem>(world));
    const ValidationReport report = ValidateScene(world, path);
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    EXPECT_EQ(report.notes,
              std::vector<std::string>{"the scene has no navigation mesh (nothing walkable): reachability not checked"});
}

TEST_F(SceneValidatorTest, LookupsSeeOnlyActiveObjectsAndNameEachDuplicate) {
    testing_support::TempDir scenes;
    const std::string path = scenes.File("Lookups.json");
    // The SFXController exists but is switched off, which gets a message of its own, different
    // from the one for a missing object. Of the three Counnter components the first in scene
    // order, A, is taken as the expected one, and B and C are each reported against it.
    ASSERT_TRUE(Files::WriteAtomic(path, R"({"objects": [
        {"id": 1, "name": "GameController", "tag": "GameController", "components": [{"type": "GameController"}]},
        {"id": 2, "name": "SFXController", "active": false},
        {"id": 3, "name": "Clocks", "children": [
          {"id": 4, "name": "A", "components": [{"type": "Counnter"}]},
          {"id": 5, "name": "B", "components": [{"type": "Counnter"}]},
          {"id": 6, "name": "C", "components": [{"type": "Counnter"}]}]},
        {"id": 7, "name": "Tutorial", "components": [{"type": "GameTutorial"}]}]})"));
    // No navigation system is added: name, tag and component lookups do not need one, and only the
    // problems are compared below.
    World world;
    const ValidationReport report = ValidateScene(world, path);
    // The tutorial's lookup of the controller's tag is the controller's own: met once, reported never.
    EXPECT_EQ(report.problems,
              (std::vector<std::string>{
                  "GameController (id 1): GameController finds an object named \"SFXController\", and none is active "
                  "(SFXController (id 2) is not)",
                  "Clocks/B (id 5): a second Counnter: GameController finds a Counnter and expects exactly one; the "
                  "first is Clocks/A (id 4)",
                  "Clocks/C (id 6): a second Counnter: GameController finds a Counnter and expects exactly one; the "
                  "first is Clocks/A (id 4)",
              }));
}

}  // namespace
