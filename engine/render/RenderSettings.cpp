/*
 * Starts from the struct's defaults and overwrites them key by key with what the scene's render
 * block holds, keeping a value only if its codec reported no error.
 */
#include "engine/render/RenderSettings.h"


namespace engine {

namespace {

template <class T>
void ReadValue(const Json& block, const char* key, T& out) {
    auto it = block.find(key);
    if (it == block.end()) return;
    ReadContext r;  // logs what is wrong with the value
    r.file = "scene settings";
    r.field = std::string("render.") + key;
    // Read into a copy, so that a value that fails partway leaves the caller's field untouched.
    T value = out;
    Codec<T>::Read(*it, value, r);
    if (r.errors == 0) out = value;
}

}  // namespace

RenderSettings RenderSettings::FromScene(const Json& sceneSettings) {
    RenderSettings s;
    if (!sceneSettings.is_object()) return s;
    auto it = sceneSettings.find("render");
    if (it == sceneSettings.end() || !it->is_object()) return s;
    const Json& b = *it;
    ReadValue(b, "ambientSky", s.ambientSky);
    ReadValue(b, "ambientGround", s.ambientGround);
    ReadValue(b, "ambientIntensity", s.ambientIntensity);
    ReadValue(b, "fogColor", s.fogColor);
    ReadValue(b, "fogDensity", s.fogDensity);
    // Must come after the indoor reads and before the outdoor ones: with fogDensity 0.2 and no
    // outdoorFogDensity, the outdoor density becomes 0.2, not the default 0.08.
    s.outdoorFogColor = s.fogColor;
    s.outdoorFogDensity = s.fogDensity;
    ReadValue(b, "outdoorFogColor", s.outdoorFogColor);
    ReadValue(b, "outdoorFogDensity", s.outdoorFogDensity);
    ReadValue(b, "exposure", s.exposure);
    ReadValue(b, "vignette", s.vignette);
    ReadValue(b, "grain", s.grain);
    return s;
}

}  // namespace engine
