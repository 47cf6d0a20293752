// A panel that pauses the game while it shows puts back what it found: a game already
// paused behind it stays paused when it goes.
#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "game/GameTypes.h"
#include "game/frontend/PauseWhileShown.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(PauseWhileShown, PausesWhileShownAndPutsBackWhatWasThere) {
    Log::SetConsole(false);
    game::RegisterGameTypes();
    struct Case {
        float scale;
        bool paused;
    };
    // Scales 0 and 0.5 tell putting back the found value apart from simply setting 1.
    for (const Case c : {Case{1, false}, Case{0, true}, Case{0.5f, false}}) {
        SCOPED_TRACE(c.scale);
        World world;
        GameObject* panel = world.CreateObject("Panel");
        // Hidden before the component is added, so that nothing pauses until the case's own scale
        // and sound state are in place to be found.
        panel->SetActive(false);
        panel->AddComponent<PauseWhileShown>();
        world.Tick(0.02f);
        world.GetTime().SetTimeScale(c.scale);
        AudioListener::SetPaused(c.paused);
        panel->SetActive(true);
        EXPECT_EQ(world.GetTime().timeScale, 0);
        EXPECT_TRUE(AudioListener::Paused());
        // A tick of 0.1 s at scale 0 must leave game time exactly unchanged.
        const double gameTime = world.GetTime().gameTime;
        world.Tick(0.1f);
        EXPECT_EQ(world.GetTime().gameTime, gameTime);
        panel->SetActive(false);
        EXPECT_EQ(world.GetTime().timeScale, c.scale);
        EXPECT_EQ(AudioListener::Paused(), c.paused);
    }
    // The listener's pause is static and outlives each World, so it is cleared for the tests that
    // follow.
    AudioListener::SetPaused(false);
    Log::SetConsole(true);
}
