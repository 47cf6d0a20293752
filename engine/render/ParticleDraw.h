#pragma once
// Draws particle effects after the opaque geometry of a camera: each effect one instanced
// draw of camera-facing quads (or quads stretched along their velocity), sorted back to
// front within the effect, faded by a soft round falloff or the effect's sprite, fogged
// as the surfaces are, with depth tested but not written, and never in the shadow map.
// Effects whose particles' box lies outside the view are skipped.
#include "engine/math/Math.h"
#include "engine/render/Renderer.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class ParticleSystem;
class SpriteTextureCache;

class ParticleDraw {
public:
    ParticleDraw() = default;
    ~ParticleDraw();  // needs the GL context still current
    ParticleDraw(const ParticleDraw&) = delete;
    ParticleDraw& operator=(const ParticleDraw&) = delete;

    // False, with `error`, when the program does not build.
    bool Init(std::string* error);

    struct View {
        Mat4 viewProj{1};
        Vec3 eye{0}, right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
    };
    struct Look {
        Vec3 fogColor{0};  // display space
        float fogDensity = 0;
        float exposure = 1;
    };
    // The light (linear, before exposure) that lit effects take at a world point.
    using LightAt = std::function<Vec3(const Vec3&)>;

    void Draw(const std::vector<ParticleSystem*>& effects, const View& view, const Look& look, const LightAt& lightAt,
              SpriteTextureCache& sprites, PassStats& pass);

private:
    struct Instance {
        Vec4 centreSize;  // world centre, half the drawn size
        Vec4 color;       // display space, alpha
        Vec3 streak;      // world vector from the tail to the head; 0 for a round quad
    };
    // By sprite (bit 0) and additive blending (bit 1).
    unsigned programs_[4] = {};
    unsigned vao_ = 0, vbo_ = 0;
    std::size_t capacity_ = 0;  // instances the buffer holds
    std::vector<Instance> instances_, sorted_;
    std::vector<std::pair<float, int>> order_;
};

}  // namespace engine
