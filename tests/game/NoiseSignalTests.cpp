// The noise that calls the enemies: one flag for the process, one source on the player's
// health component, the later of two noises wins, and a source that is gone lowers the flag.
#include "engine/core/World.h"
#include "game/GameTypes.h"
#include "game/enemies/EnemyScript.h"
#include "game/enemies/NoiseSignal.h"
#include "game/player/PlayerHealthScript.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(NoiseSignal, LaterNoiseReplacesTheSourceAndAGoneSourceLowersTheFlag) {
    game::RegisterGameTypes();
    World world;
    auto* health = world.CreateObject("Player")->AddComponent<PlayerHealthScript>();
    GameObject* plate = world.CreateObject("Plate");
    GameObject* pot = world.CreateObject("Pot");

    noise::Lower();
    EXPECT_EQ(noise::Source(world), nullptr);

    noise::Raise(world, *plate);
    noise::Raise(world, *pot);  // the same frame: the later landing is the source
    EXPECT_TRUE(EnemyScript::ObjectHitonGroundCheck);
    EXPECT_EQ(health->TempGameObject.Get(), pot);
    EXPECT_EQ(noise::Source(world), pot);

    world.Destroy(pot);
    world.Tick(0.02f);
    EXPECT_EQ(noise::Source(world), nullptr);
    EXPECT_FALSE(noise::Pending());
}

TEST(NoiseSignal, TheFlagBelongsToTheProcessNotToAWorld) {
    game::RegisterGameTypes();
    noise::Lower();
    {
        World first;
        noise::Raise(first, *first.CreateObject("Bell"));  // no health component: flag only
    }
    World next;
    EXPECT_TRUE(noise::Pending());
    EXPECT_EQ(noise::Source(next), nullptr);  // nothing to run to: lowered
    EXPECT_FALSE(noise::Pending());
}
