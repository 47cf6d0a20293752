#pragma once
// Scene-wide look, from the "render" block of a scene file's settings: ambient light,
// fog (indoors and out), exposure and vignette. Missing values keep the dark defaults of the house.
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"

namespace engine {

struct RenderSettings {
    Color ambientSky{0.10f, 0.11f, 0.14f, 1};    // ambient from above (sRGB)
    Color ambientGround{0.05f, 0.04f, 0.035f, 1};  // ambient from below
    float ambientIntensity = 1;
    Color fogColor{0.02f, 0.022f, 0.028f, 1};
    float fogDensity = 0.08f;  // exponential-squared, per world unit
    // Fog of what stands outside the rooms of a building (RoomPortals), and of everything
    // while the eye is outside; the indoor fog's where a scene gives none.
    Color outdoorFogColor{0.02f, 0.022f, 0.028f, 1};
    float outdoorFogDensity = 0.08f;
    float exposure = 1.2f;
    float vignette = 0.35f;    // 0 none .. 1 strong
    float grain = 0.02f;       // film grain, 0 none

    // Reads what is there; a wrong value is logged and keeps its default.
    static RenderSettings FromScene(const Json& sceneSettings);
};

}  // namespace engine
