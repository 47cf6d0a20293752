// The front end as a player goes through it: the real executable started without a scene,
// so at the splash, on a data folder whose save record holds a run in progress, driven by an
// input script that only clicks. Each flow ends in a known scene, and the gameplay scene is
// built with the level and character chosen on the way.
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "game/GameTypes.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "e2e/RunSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using namespace e2e;

namespace {

void StoreRunInProgress(const std::string& folder, int level) {
    const std::string before = Application::PersistentDataPath();
    ASSERT_TRUE(Application::SetPersistentDataPath(folder));
    SaveData record;
    record.Level = level;
    record.ModeSelected = false;
    SaveData::Instance = record;
    ASSERT_TRUE(SaveLoad::SaveProgress());
    SaveData::Instance = SaveData();
    Application::SetPersistentDataPath(before);
}

bool Active(const Json& scene, const std::string& name) {
    const Json* o = FindObject(scene["objects"], name);
    return o && (*o)["active"] == true;
}

TEST(FrontEndRun, ClicksLeadFromTheSplashToTheirScene) {
    struct Case {
        const char* script;
        int level;
        const char* endsIn;
        const char* present;  // an object the final scene must hold, active
        const char* absent;   // one it must not
    };
    const Case cases[] = {
        {"input/MenusToHouse.txt", 3, "GamePlay", "Level_3", "Level_1"},
        // The gameplay scene puts the chosen character in the house.
        {"input/SecondCharacter.txt", 3, "GamePlay", "Player_2", "Player_1"},
        {"input/LockedLevelAndBack.txt", 2, "MainMenu", "ResumeButton", "NewGamePanel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        testing_support::TempDir dir;
        StoreRunInProgress(dir.Path(), c.level);
        const std::string dump = dir.File("dump.json");
        const Outcome run = RunGame({"--headless", "--seconds", "9", "--data-dir", dir.Path(), "--input",
                                     testing_support::Fixture(c.script), "--dump-scene", dump});
        ASSERT_EQ(run.code, 0) << run.output;
        const Json scene = ReadJson(dump);
        EXPECT_EQ(scene["name"], c.endsIn);
        EXPECT_TRUE(Active(scene, c.present));
        EXPECT_FALSE(Active(scene, c.absent));
        const auto log = Files::ReadAll(dir.File("wronghouse.log"));
        ASSERT_TRUE(log);
        EXPECT_EQ(log->find("[error]"), std::string::npos) << *log;
    }
}

}  // namespace
