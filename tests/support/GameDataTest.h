#pragma once
// A fixture for game code that keeps its data and preferences on disk: both live in a fresh
// folder for the test, with the console quiet. Subclasses call SetUp first and TearDown last.
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "game/GameTypes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace testing_support {

class GameDataTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsole(false);
        game::RegisterGameTypes();
        ASSERT_TRUE(engine::Application::SetPersistentDataPath(dir.Path()));
        engine::PlayerPrefs::Store().Open(dir.File("prefs.json"));
    }
    void TearDown() override {
        engine::PlayerPrefs::Store().Open("");
        engine::Log::SetConsole(true);
    }

    TempDir dir;
};

}  // namespace testing_support
