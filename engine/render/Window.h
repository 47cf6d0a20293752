#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context (through libepoxy)
// and the Dear ImGui context with its SDL2 and OpenGL3 backends. It handles the window's
// own events (closing, focus, resizing, Alt+Enter, capturing the mouse for looking) and
// hands everything else to the input source.
#include <memory>
#include <string>

namespace engine {

class SdlInputSource;

struct WindowOptions {
    std::string title = "Wrong House";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;  // borderless, at the desktop's resolution
    bool vsync = true;
    bool hidden = false;      // for tests that only need the frame buffer
};

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False, with `why` saying so, when there is plainly no display to open a window on:
    // neither DISPLAY nor WAYLAND_DISPLAY is set (and SDL_VIDEODRIVER names no driver).
    // Cheap, and starts nothing, so the game can tell before it builds its world.
    static bool FindDisplay(std::string* why = nullptr);
    // False, with `error` saying why, when there is no display or no GL 3.3 core context.
    // A display that cannot be reached counts as none: SDL's stand-ins for a missing display
    // (the offscreen and dummy drivers) are taken only when SDL_VIDEODRIVER asks for them.
    bool Open(const WindowOptions& options, std::string* error = nullptr);
    bool IsOpen() const;

    // Handles the events that arrived since the last call; input events go to `input`
    // (may be null).
    void PumpEvents(SdlInputSource* input);
    // Sleeps until an event arrives or `milliseconds` pass (while the game is suspended).
    void WaitForEvents(int milliseconds);

    bool CloseRequested() const;
    // The window has the keyboard focus and is not minimised. The game is suspended
    // while this is false.
    bool Active() const;

    bool Fullscreen() const;
    void SetFullscreen(bool fullscreen);
    void SetMouseCaptured(bool captured);

    // The drawable in pixels and the window in SDL's coordinates (which differ on HiDPI
    // screens), as they really are: looked up again on every size change, and every frame
    // while SDL's idea and the drawable disagree.
    int DrawableWidth() const;
    int DrawableHeight() const;
    int WindowWidth() const;
    int WindowHeight() const;
    void Swap();

    // ImGui frame around the UI drawing (called by the renderer).
    void BeginUiFrame();
    void EndUiFrame();

private:
    // Whether a point in window coordinates (SDL's, origin top left) lies on the game's UI.
    // Over the game UI of the world that polls `input`.
    bool OverGameUi(const SdlInputSource* input, int x, int y) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
