// `wronghouse --validate SCENE` as the real executable: the report on stdout, the exit code,
// and every shipped scene of the build list checking clean.
#include "engine/scene/Assets.h"
#include "support/TempDir.h"

#include "RunSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

using namespace e2e;

namespace {

TEST(Validate, ACleanSceneExitsZeroAndABrokenOneListsItsProblemsAndExitsOne) {
    testing_support::TempDir dir;
    const Outcome clean = RunGame({"--validate", testing_support::Fixture("scenes/ValidateClean.json"), "--data-dir",
                                   dir.Path()});
    EXPECT_EQ(clean.code, 0) << clean.output;
    EXPECT_EQ(clean.output, testing_support::Fixture("scenes/ValidateClean.json") + ": no problems\n");

    const std::string broken = testing_support::Fixture("scenes/ValidateMissingName.json");
    const Outcome run = RunGame({"--validate", broken, "--data-dir", dir.Path()});
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_EQ(run.output,
              "GameController (id 1): GameController finds an object named \"SFXController\", and the scene has none\n" +
                  broken + ": 1 problem(s)\n");
}

TEST(Validate, ARunsOptionsOrAMissingSceneAreRefused) {
    testing_support::TempDir dir;
    const std::string scene = testing_support::Fixture("scenes/ValidateClean.json");
    EXPECT_EQ(RunGame({"--validate", scene, "--frames", "10", "--data-dir", dir.Path()}).code, 2);
    EXPECT_EQ(RunGame({"--validate", scene, "--scene", scene, "--data-dir", dir.Path()}).code, 2);
    EXPECT_EQ(RunGame({"--validate", "", "--data-dir", dir.Path()}).code, 2);
    const Outcome missing = RunGame({"--validate", "NoSuchScene", "--data-dir", dir.Path()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(Occurrences(missing.output, "NoSuchScene"), 1u) << missing.output;
}

// "PATH (id N): message ..." as "PATH: the message's first words", for comparing runs
// whose ids may differ.
std::set<std::string> ProblemsOf(const std::string& output) {
    std::set<std::string> problems;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const auto id = line.find(" (id ");
        const auto colon = line.find("): ");
        if (id == std::string::npos || colon == std::string::npos || colon < id) continue;
        std::string message = line.substr(colon + 3);
        if (const auto from = message.find(" from "); from != std::string::npos) message.resize(from);
        problems.insert(line.substr(0, id) + ": " + message);
    }
    return problems;
}

TEST(Validate, EveryShippedSceneOfTheBuildListIsClean) {
    testing_support::TempDir dir;
    // The shipped build list, whatever an earlier test of this process pointed the assets at.
    engine::Assets::SetRoot(testing_support::ShippedAssets());
    engine::Assets::ReloadBuildList();
    int checked = 0;
    for (const std::string& name : engine::Assets::BuildList()) {
        engine::Assets::SceneRef ref;
        if (!engine::Assets::ResolveScene(name, ref)) continue;  // listed for later, no file yet
        SCOPED_TRACE(name);
        const Outcome run = RunGame({"--validate", name, "--data-dir", dir.Path()});
        EXPECT_EQ(ProblemsOf(run.output), std::set<std::string>{}) << run.output;
        EXPECT_EQ(run.code, 0) << run.output;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// The characters' review room is not in the build list (it is opened by path to look at
// them) and stays as clean as the shipped scenes.
TEST(Validate, TheCharacterReviewSceneIsClean) {
    testing_support::TempDir dir;
    const std::string scene = testing_support::ShippedAssets() + "/scenes/CharacterReview.json";
    const Outcome run = RunGame({"--validate", scene, "--data-dir", dir.Path()});
    EXPECT_EQ(ProblemsOf(run.output), std::set<std::string>{}) << run.output;
    EXPECT_EQ(run.code, 0) << run.output;
}

}  // namespace
