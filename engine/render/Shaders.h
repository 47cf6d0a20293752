#pragma once
// GLSL sources of the renderer.
namespace engine::Shaders {
extern const char* const LitVertex;
extern const char* const LitFragment;
extern const char* const DepthVertex;
extern const char* const DepthFragment;
extern const char* const ParticleVertex;
extern const char* const ParticleFragment;
}  // namespace engine::Shaders
