// The skeletons' eyes: the glow's ping-pong over 0.7 at 0.3 a second, turned to gamma,
// written into the eyes' material.
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameTypes.h"
#include "game/enemies/SkeletonEyeScript.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// Puts an expected linear glow through Color's own conversion; the grey has equal channels, so red
// speaks for all three.
float Gamma(float linear) { return Color{linear, linear, linear, 1}.Gamma().r; }

TEST(SkeletonEyeScript, TheGlowRisesAndFallsOverSevenTenthsAtThreeTenthsASecond) {
    game::RegisterGameTypes();
    SkeletonEyeScript eyes;
    const double up = 0.7 / 0.3;  // seconds one way
    struct Case {
        double time;
        float glow;
    };
    // At 1.5 times `up`, 3.5 s, the glow has travelled 1.05: 0.7 up and 0.35 back, which leaves
    // 0.35. At 2.5 times it has finished a cycle of 1.4 and is at 0.35 again, rising.
    for (const Case& c : {Case{0, 0}, Case{up / 2, Gamma(0.35f)}, Case{up, Gamma(0.7f)}, Case{1.5 * up, Gamma(0.35f)},
                          Case{2 * up, 0}, Case{2.5 * up, Gamma(0.35f)}}) {
        SCOPED_TRACE(c.time);
        EXPECT_NEAR(eyes.Glow(c.time), c.glow, 1e-4f);
    }
    eyes.floor = eyes.ceiling = 1;  // nothing to pulse over
    EXPECT_EQ(eyes.Glow(1), 0);
}

TEST(SkeletonEyeScript, TheEyesMaterialGlowsInItsColourTimesTheGlow) {
    game::RegisterGameTypes();
    World world;
    GameObject* skull = world.CreateObject("Skull");
    auto* renderer = skull->AddComponent<MeshRenderer>();
    auto* eyes = skull->AddComponent<SkeletonEyeScript>();
    eyes->color = {1, 0.2f, 0.1f, 1};
    eyes->mat = renderer;
    // About a second in, the linear glow is near 0.3, so the assertion below keeps the colour
    // checks from passing on dark eyes.
    for (int i = 0; i < 60; ++i) world.Tick(1.0f / 60.0f);
    const float g = eyes->Glow(world.GetTime().gameTime);
    ASSERT_GT(g, 0.1f);
    EXPECT_NEAR(renderer->material.emission.r, g, 1e-5f);
    EXPECT_NEAR(renderer->material.emission.g, 0.2f * g, 1e-5f);
    EXPECT_NEAR(renderer->material.emission.b, 0.1f * g, 1e-5f);
}

}  // namespace
