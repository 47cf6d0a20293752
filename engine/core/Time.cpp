#include "engine/core/Time.h"

#include "engine/core/World.h"

namespace engine {

namespace {
// Facades used before any world exists (or after the last one is gone) read a quiet clock.
TimeState& Fallback() {
    static TimeState state;
    return state;
}
}  // namespace

TimeState& Time::State() {
    World* w = World::Current();
    return w ? w->GetTime() : Fallback();
}

float Time::DeltaTime() { return State().deltaTime; }
float Time::UnscaledDeltaTime() { return State().unscaledDeltaTime; }
float Time::FixedDeltaTime() { return State().fixedDeltaTime; }
double Time::GameTime() { return State().gameTime; }
double Time::RealTime() { return State().realTime; }
float Time::TimeScale() { return State().timeScale; }
void Time::SetTimeScale(float scale) { State().timeScale = scale < 0 ? 0 : scale; }
std::uint64_t Time::FrameCount() { return State().frameCount; }

}  // namespace engine
