/*
 * Draws a delay of 20 to 299 whole seconds and schedules its object's destruction.
 */
#include "game/weapons/DestroyTrap.h"

#include "engine/core/World.h"
#include "engine/platform/Random.h"

void DestroyTrap::Start() {
    seconds_ = engine::Random::Range(ShortestSeconds, LongestSecondsExcluded);
    GetWorld().Destroy(&GetGameObject(), static_cast<float>(seconds_));
}
