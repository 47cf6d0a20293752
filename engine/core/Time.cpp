/*
 * Gives the current world's frame time, or 0 without a world.
 */
#include "engine/core/Time.h"

#include "engine/core/World.h"

namespace engine {

float Time::DeltaTime() {
    const World* w = World::Current();
    return w ? w->GetTime().deltaTime : 0.0f;
}

}  // namespace engine
