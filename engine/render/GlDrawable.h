#pragma once
// The size of the current OpenGL drawable as the display server has it. SDL keeps its own
// idea of the window's size, which is wrong while a size change it asked for has not (or will
// never) come about: full screen with no window manager to carry it out (Xvfb) leaves the
// window as it was while SDL reports the whole screen.
namespace engine {

// False when the current context is not a GLX one (Wayland, EGL): SDL's sizes hold there.
bool CurrentGlDrawableSize(int& width, int& height);

}  // namespace engine
