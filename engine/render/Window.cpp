#include <epoxy/gl.h>  // before anything that might pull in another GL header

#include "engine/render/Window.h"

#include "engine/input/Cursor.h"
#include "engine/render/SdlInputSource.h"
#include "engine/platform/Log.h"
#include "engine/render/GlDrawable.h"
#include "engine/render/Screen.h"
#include "engine/render/UiDraw.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

namespace engine {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool sdlStarted = false;
    bool imguiStarted = false;
    bool closeRequested = false;
    bool hasFocus = true;  // until told otherwise: a window manager may never say
    bool minimised = false;
    bool fullscreen = false;
    bool glx = false;  // the context is GLX, whose drawable can be asked for its true size
    // The window in SDL's coordinates and its drawable in pixels, as they really are.
    int windowW = 1, windowH = 1, drawableW = 0, drawableH = 0;  // 0: not looked up yet
    // SDL's sizes and the drawable's disagreed at the last look: a size change is under way
    // (or was asked for and nobody will make it), so look again every frame until they agree.
    bool unsure = false;

    // Everything that draws or maps the pointer follows this, on every size change.
    void RefreshSize() {
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        ww = std::max(ww, 1), wh = std::max(wh, 1), dw = std::max(dw, 1), dh = std::max(dh, 1);
        int gw = 0, gh = 0;
        unsure = glx && CurrentGlDrawableSize(gw, gh) && (gw != dw || gh != dh);
        if (unsure) {
            // The window's points per pixel stay what SDL says.
            ww = std::max(1, gw * ww / dw), wh = std::max(1, gh * wh / dh);
            dw = gw, dh = gh;
        }
        if (drawableW != 0 && (dw != drawableW || dh != drawableH)) Log::Info("Window: drawing at {}x{}", dw, dh);
        windowW = ww, windowH = wh, drawableW = dw, drawableH = dh;
    }

    ~Impl() {
        if (imguiStarted) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
        }
        Cursor::SetLocked(false);
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (sdlStarted) SDL_Quit();
    }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}
Window::~Window() = default;

namespace {
bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}
}  // namespace

bool Window::FindDisplay(std::string* why) {
    if (EnvSet("SDL_VIDEODRIVER") || EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY")) return true;
    if (why) *why = "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
}

bool Window::Open(const WindowOptions& options, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = why + (SDL_GetError()[0] ? std::string(": ") + SDL_GetError() : std::string());
        impl_ = std::make_unique<Impl>();
        return false;
    };
    if (impl_->window) return true;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("cannot start SDL");
    impl_->sdlStarted = true;
    // Without a reachable display SDL falls back to drivers that draw into nothing, and the
    // game would run unseen for ever.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !EnvSet("SDL_VIDEODRIVER")) {
        SDL_ClearError();
        const char* display = std::getenv("DISPLAY");
        return fail(std::string("no display found (") +
                    (display && *display ? "DISPLAY is '" + std::string(display) + "' but cannot be reached"
                                         : std::string("the Wayland display cannot be reached")) +
                    ")");
    }
    // Controllers are a bonus: without them the game still runs on keyboard, mouse and touch.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning("Window: no game controller support: {}", SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    impl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     std::max(options.width, 64), std::max(options.height, 64), flags);
    if (!impl_->window) return fail("cannot open a window");
    impl_->fullscreen = options.fullscreen;
    impl_->context = SDL_GL_CreateContext(impl_->window);
    if (!impl_->context) return fail("no OpenGL 3.3 core context");
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    if (epoxy_gl_version() < 33) return fail("OpenGL 3.3 is not available");
    if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync)
        Log::Info("Window: no vertical sync; the main loop caps the frame rate instead");

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini next to the game
    ImGui::StyleColorsDark();
    LoadUiFonts();
    if (!ImGui_ImplSDL2_InitForOpenGL(impl_->window, impl_->context) || !ImGui_ImplOpenGL3_Init("#version 330 core")) {
        ImGui::DestroyContext();
        return fail("cannot start the UI backends");
    }
    impl_->imguiStarted = true;
    impl_->glx = driver == "x11";
    impl_->RefreshSize();

    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    GraphicsDevice::Set(renderer ? renderer : "Unknown", 0);
    Log::Info("Window: {}x{}, {} ({})", DrawableWidth(), DrawableHeight(), GraphicsDevice::Name(),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return true;
}

bool Window::IsOpen() const { return impl_->window != nullptr; }

void Window::PumpEvents(SdlInputSource* input) {
    if (!impl_->window) return;
    if (impl_->unsure) impl_->RefreshSize();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (impl_->imguiStarted) ImGui_ImplSDL2_ProcessEvent(&e);
        switch (e.type) {
        case SDL_QUIT:
            impl_->closeRequested = true;
            continue;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST: impl_->hasFocus = false; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: impl_->hasFocus = true; break;
            case SDL_WINDOWEVENT_MINIMIZED: impl_->minimised = true; break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED: impl_->minimised = false; break;
            case SDL_WINDOWEVENT_CLOSE: impl_->closeRequested = true; break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED: impl_->RefreshSize(); break;
            default: break;
            }
            if (!Active()) {
                // Nothing may stay held or captured while the game is in the background.
                SetMouseCaptured(false);
                if (input) input->ReleaseAll();
            }
            continue;
        case SDL_KEYDOWN:
            if (e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT)) {
                if (!e.key.repeat) SetFullscreen(!impl_->fullscreen);
                continue;  // not a Submit press
            }
            if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE && Cursor::Locked()) SetMouseCaptured(false);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // A click on the game's UI (a button, the look field, the pad) is for the UI; a
            // click on the open scene takes the mouse for looking.
            if (e.button.button == SDL_BUTTON_LEFT && Cursor::LookWanted() && !Cursor::Locked() &&
                e.button.which != SDL_TOUCH_MOUSEID && !ImGui::GetIO().WantCaptureMouse && !OverGameUi(input, e.button.x, e.button.y))
                SetMouseCaptured(true);
            break;
        default: break;
        }
        if (input) input->QueueEvent(e);
    }
    // Someone switched mouse look off while the mouse was held.
    if (Cursor::Locked() && !Cursor::LookWanted()) SetMouseCaptured(false);
    // The queued events are mapped to pixels when the input source reads them.
    if (input) input->SetWindowSize(impl_->windowW, impl_->windowH, DrawableWidth(), DrawableHeight());

    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(impl_->window);
    const int refresh = SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 ? mode.refresh_rate : 0;
    Screen::Set(DrawableWidth(), DrawableHeight(), refresh > 0 ? refresh : 60);
}

bool Window::OverGameUi(const SdlInputSource* input, int x, int y) const {
    const World* world = input ? input->PolledWorld() : nullptr;
    const UiSystem* ui = world ? UiSystem::Of(*world) : nullptr;
    if (!ui || !impl_->window) return false;
    const float sx = static_cast<float>(DrawableWidth()) / static_cast<float>(impl_->windowW);
    const float sy = static_cast<float>(DrawableHeight()) / static_cast<float>(impl_->windowH);
    // The UI's pixels: origin bottom left. The UI system lays out at the size last drawn.
    const Vec2 drawable(static_cast<float>(DrawableWidth()), static_cast<float>(DrawableHeight()));
    const Vec2 p(static_cast<float>(x) * sx, drawable.y - static_cast<float>(y) * sy);
    const Vec2 layout = ui->ScreenSize();
    return ui->IsPointerOverUi(Vec2(p.x * layout.x / drawable.x, p.y * layout.y / drawable.y));
}

void Window::WaitForEvents(int milliseconds) { SDL_WaitEventTimeout(nullptr, milliseconds); }

bool Window::CloseRequested() const { return impl_->closeRequested; }
bool Window::Active() const { return impl_->hasFocus && !impl_->minimised; }
bool Window::Fullscreen() const { return impl_->fullscreen; }

void Window::SetFullscreen(bool fullscreen) {
    if (!impl_->window || fullscreen == impl_->fullscreen) return;
    if (SDL_SetWindowFullscreen(impl_->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        impl_->fullscreen = fullscreen;
    else
        Log::Warning("Window: cannot switch full screen: {}", SDL_GetError());
    impl_->RefreshSize();
}

void Window::SetMouseCaptured(bool captured) {
    if (!impl_->window || captured == Cursor::Locked()) return;
    if (SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE) == 0 || !captured) Cursor::SetLocked(captured);
}

int Window::DrawableWidth() const { return std::max(impl_->drawableW, 1); }
int Window::DrawableHeight() const { return std::max(impl_->drawableH, 1); }
int Window::WindowWidth() const { return impl_->windowW; }
int Window::WindowHeight() const { return impl_->windowH; }

void Window::Swap() {
    if (impl_->window) SDL_GL_SwapWindow(impl_->window);
}

void Window::BeginUiFrame() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The backend takes SDL's sizes; the UI draws on the drawable as it really is.
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(impl_->windowW), static_cast<float>(impl_->windowH));
    io.DisplayFramebufferScale = ImVec2(static_cast<float>(DrawableWidth()) / static_cast<float>(impl_->windowW),
                                        static_cast<float>(DrawableHeight()) / static_cast<float>(impl_->windowH));
    ImGui::NewFrame();
}

void Window::EndUiFrame() {
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace engine
