#pragma once
// Writes the preference store at the end of a frame in which it changed: at most once a
// second of real time, at once in the frame that asks for a scene change, and at quit. A
// component that sets a key every frame must not cost an fsync a frame. Every world has one
// (the world adds it first, so its end of frame comes before the other systems').
#include "engine/core/World.h"

namespace engine {

class PrefsSystem : public System {
public:
    static constexpr double MinInterval = 1.0;  // s of real time between two writes

    void EndFrame(float unscaledDt) override;
    void Quitting() override;

private:
    double savedAt_ = -1e9;  // real time of the last write
};

}  // namespace engine
