#pragma once
// Input from the window: keyboard, mouse (relative movement while captured for looking),
// touches, typed text and game controllers, reported into the input state at the start
// of each frame. The window queues the events it does not handle itself.
#include "engine/input/InputSystem.h"

#include <map>
#include <memory>
#include <vector>

union SDL_Event;

namespace engine {

class SdlInputSource : public InputSource {
public:
    SdlInputSource();
    ~SdlInputSource() override;

    void QueueEvent(const SDL_Event& event);
    // Window size in screen coordinates and in pixels, for turning event positions into
    // pixels with the origin at the bottom left.
    void SetWindowSize(int width, int height, int pixelWidth, int pixelHeight);
    // At the next poll every held key and button is let go and every touch cancelled
    // (the window lost focus; the matching releases will never arrive).
    void ReleaseAll();

    void Poll(const World& world, double realTime, InputState& state) override;
    // The world whose frames poll this source (nullptr before the first poll). The source
    // belongs to that world's input system, so the world outlives it.
    const World* PolledWorld() const { return world_; }

    // Degrees-ish look rate of a fully deflected right stick, in Mouse X/Y units per second.
    float stickLookRate = 60;
    float stickDeadZone = 0.2f;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    const World* world_ = nullptr;
};

}  // namespace engine
