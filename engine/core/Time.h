#pragma once
// Frame time, game time and the time scale of one world, as its components see them
// (`Component::Time()`). Game time advances by the frame time times the time scale; a
// time scale of 0 stops game time, the physics step and every wait in game time.
#include <cstdint>

namespace engine {

struct TimeState {
    double gameTime = 0;        // seconds of scaled time since the scene set started
    double realTime = 0;        // seconds of unscaled time since start
    double fixedTime = 0;       // game time of the last physics step
    float deltaTime = 0;        // scaled frame time (the fixed step inside a physics step)
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;  // a long frame is cut to this much game time
    std::uint64_t frameCount = 0;
    bool inFixedStep = false;

    // Negative values are taken as 0.
    void SetTimeScale(float scale) { timeScale = scale < 0 ? 0 : scale; }
};

}  // namespace engine
