#pragma once
// GLSL sources of the renderer.
namespace engine::Shaders {
extern const char* const LitVertex;
extern const char* const LitFragment;
extern const char* const DepthVertex;
extern const char* const DepthFragment;
}  // namespace engine::Shaders
