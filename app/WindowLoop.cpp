/*
 * Runs the game in a window until it is closed, a quit is requested or a frame or time limit is
 * met. The scene may load on a worker thread while the window and renderer start here; the two
 * join before the loop touches the world. Each active frame then pumps events, ticks the world by
 * the measured time, records it, renders and swaps. A failed start gives exit code 1, and
 * world.Quit() runs only after the loop has been reached.
 */
#include "app/WindowLoop.h"

#include "app/Recording.h"

#include "engine/audio/AudioSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/render/SdlInputSource.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Window.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

namespace app {

namespace {
using Clock = std::chrono::steady_clock;
}

int NoWindow(const std::string& why) {
    std::fprintf(stderr, "wronghouse: %s; run with --headless, or under xvfb-run -a\n", why.c_str());
    return 1;
}

int RunWindowed(engine::World& world, const WindowRunOptions& options) {
    engine::Window window;
    std::string error;
    engine::WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.fullscreen = options.fullscreen;
    wo.vsync = options.vsync;
    std::future<bool> loading;
    // With no load function the future stays invalid, and loaded() then returns true at once.
    if (options.load) loading = std::async(std::launch::async, options.load);
    // Every way out waits for the loader: it works on the world.
    auto loaded = [&] { return !loading.valid() || loading.get(); };
    if (!window.Open(wo, &error)) {
        loaded();
        return NoWindow(error);
    }
    engine::Renderer renderer;
    if (!renderer.Init(&error)) {
        loaded();
        std::fprintf(stderr, "wronghouse: the renderer cannot start: %s\n", error.c_str());
        return 1;
    }
    if (!loaded()) return 1;
    engine::SdlInputSource* input = nullptr;
    auto* system = world.GetSystem<engine::InputSystem>();
    if (system && options.windowInput) {
        auto source = std::make_unique<engine::SdlInputSource>();
        // The raw pointer is taken before ownership moves to the input system, so PumpEvents can
        // still feed the source, even inside the recorder's wrapper. It stays null when the
        // window's input does not play.
        input = source.get();
        if (options.recorder) system->SetSource(options.recorder->Wrap(std::move(source)));
        else system->SetSource(std::move(source));
    }
    auto* audio = world.GetSystem<engine::AudioSystem>();

    auto last = Clock::now();
    const auto start = last;
    bool suspended = false;
    bool captured = false;
    for (long long frame = 0;; ++frame) {
        window.PumpEvents(input);
        if (window.CloseRequested() || engine::Application::QuitRequested()) break;

        // In the background the game stands still, as a phone app does: no frames, no
        // game time, no sound, the mouse let go (the window did that), until focus returns.
        if (!window.Active()) {
            if (!suspended) {
                suspended = true;
                if (audio) audio->SetSuspended(true);
                engine::Log::Info("Window in the background: game suspended");
            }
            window.WaitForEvents(100);
            // Cancels the loop's ++frame, so time in the background does not use up
            // options.frames.
            --frame;
            continue;
        }
        if (suspended) {
            suspended = false;
            if (audio) audio->SetSuspended(false);
            last = Clock::now();  // the time away is not a frame
            engine::Log::Info("Window back in front: game resumed");
        }

        const auto now = Clock::now();
        const float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        world.Tick(dt);
        if (options.recorder) options.recorder->EndFrame(dt, world);

        // frame counts from 0: with frames = 3 the last one is frame 2. The seconds limit runs
        // from the loop's start and includes time spent suspended.
        const bool lastFrame =
            (options.frames && frame + 1 >= *options.frames) ||
            (options.seconds && std::chrono::duration<double>(Clock::now() - start).count() >= *options.seconds);
        if (lastFrame && !options.screenshot.empty()) {
            // Asked for before RenderFrame, so that this frame's rendering can supply the picture.
            engine::ScreenCapture::CaptureScreenshot(options.screenshot, options.screenshotScale);
            captured = true;
        }
        renderer.RenderFrame(world, window);
        window.Swap();
        if (lastFrame || engine::Application::QuitRequested()) break;

        if (options.fpsCap > 0) {
            // Measured from the frame's start, so work counts towards the cap: at 240 a frame
            // lasts about 4.17 ms, and 3 ms of work leaves about 1.17 ms to sleep.
            const auto frameEnd = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / options.fpsCap));
            if (Clock::now() < frameEnd) std::this_thread::sleep_until(frameEnd);
        }
    }
    // Also reached when the game itself quits before a limit; the world is drawn again without
    // another tick.
    if (!options.screenshot.empty() && !captured) {
        // Closed by the player: the picture is of the scene as it was left.
        engine::ScreenCapture::CaptureScreenshot(options.screenshot, options.screenshotScale);
        renderer.RenderFrame(world, window);
    }
    world.Quit();
    return 0;
}

}  // namespace app
