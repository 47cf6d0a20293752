#pragma once
// How a surface looks: a colour, a glow, and an optional pattern made in the shader
// (so the house needs no texture files) or an image from the assets folder.
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"

#include <string>

namespace engine {

enum class SurfacePattern { None, Wood, Planks, Wallpaper, Tiles, Noise, Image };

template <>
struct EnumNames<SurfacePattern> {
    static constexpr std::pair<const char*, SurfacePattern> values[] = {
        {"None", SurfacePattern::None},         {"Wood", SurfacePattern::Wood},   {"Planks", SurfacePattern::Planks},
        {"Wallpaper", SurfacePattern::Wallpaper}, {"Tiles", SurfacePattern::Tiles}, {"Noise", SurfacePattern::Noise},
        {"Image", SurfacePattern::Image}};
};

struct Material {
    Color color = Color::White();          // base colour (sRGB, as picked by eye)
    Color patternColor{0.3f, 0.3f, 0.3f, 1};  // second colour of a pattern (grout, grain, stripes)
    Color emission = Color::Black();       // added light, for lamp shades and screens
    float emissionIntensity = 1;
    SurfacePattern pattern = SurfacePattern::None;
    float patternScale = 1;  // repeats per world unit
    std::string image;       // assets-relative PNG/JPG for the Image pattern
    float smoothness = 0.2f; // 0 matte .. 1 glossy

    static void Reflect(Fields<Material>& t) {
        t.Field("color", &Material::color)
            .Field("patternColor", &Material::patternColor)
            .Field("emission", &Material::emission)
            .Field("emissionIntensity", &Material::emissionIntensity)
            .Field("pattern", &Material::pattern)
            .Field("patternScale", &Material::patternScale)
            .Field("image", &Material::image)
            .Field("smoothness", &Material::smoothness);
    }
};

}  // namespace engine
