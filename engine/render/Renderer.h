#pragma once
// Draws the world with OpenGL 3.3: every enabled camera in depth order, the mesh
// renderers lit by up to eight lights with a shadow map for one spot light (the torch),
// fog, tone mapping and a vignette, then the particle effects; then the UI through ImGui; then any screen captures
// asked for during the frame.
#include "engine/core/World.h"

#include <memory>
#include <string>

namespace engine {

class Window;

// What one pass of a frame drew. Objects are renderer parts (a merged draw counts each part
// it holds); culled ones were left out because the pass's view cannot see them.
struct PassStats {
    int objects = 0;
    int drawCalls = 0;
    int triangles = 0;
    int culled = 0;
};

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;  // of the scene: shadow, depth and lit passes
    int lights = 0;
    int litLights = 0;  // the lights of every lit draw, summed: what the shading pays for
    bool shadows = false;
    bool shadowReused = false;  // the shadow map stood as last drawn: nothing in it moved
    int mergedCells = 0;  // static geometry merged again this frame, by cell and material
    PassStats shadow;  // the torch's shadow map
    PassStats depth;   // every camera's depth pre-pass
    PassStats lit;     // every camera's shaded pass
    PassStats particles;  // objects: particles drawn; culled: effects outside the view
    PassStats ui;      // objects: ImGui's draw lists
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Needs the window's GL context to be current. False, with `error`, when a shader
    // does not build.
    bool Init(std::string* error = nullptr);

    // One frame into the window's back buffer (not swapped) and the captures asked for.
    void RenderFrame(World& world, Window& window);

    const RenderStats& Stats() const { return stats_; }

private:
    struct Impl;
    struct Frame;  // the steps of one frame
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
};

}  // namespace engine
