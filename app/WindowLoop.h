#pragma once
// The main loop with a window: real frame times, the renderer, and suspending the game
// while the window is in the background.
#include "engine/core/World.h"

#include <functional>

namespace app {
class Recorder;
}
#include <optional>
#include <string>

namespace app {

struct WindowRunOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    double fpsCap = 240;  // frames per second at most (0: no cap), for when vsync is unavailable
    std::optional<long long> frames;   // end after this many frames
    std::optional<double> seconds;     // or this many real seconds
    std::string screenshot;            // capture the last frame to this PNG
    int screenshotScale = 1;
    // The scene's loading, run on a worker thread while the window opens and the renderer
    // builds its shaders (neither touches the world), so the first frame comes sooner;
    // false ends the run with code 1. Empty: the world is loaded already.
    std::function<bool()> load;
    // Records the window's input and every frame's time (not owned; nullptr: no recording).
    Recorder* recorder = nullptr;
    // Whether the window's keyboard, mouse and pads play (false: the world's own source
    // plays, the autoplay player say; the window still takes its own events).
    bool windowInput = true;
};

// Returns the process exit code (0, or 1 when no window could be opened).
int RunWindowed(engine::World& world, const WindowRunOptions& options);

// Says why no window can open and how to run without one; returns the exit code (1).
int NoWindow(const std::string& why);

}  // namespace app
