#pragma once
// A light in the scene. Spot lights shine along the object's forward (+Z); one spot light
// with shadows set casts shadows (the torch), the rest light without them.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"

namespace engine {

enum class LightType { Directional, Point, Spot };

template <>
struct EnumNames<LightType> {
    static constexpr std::pair<const char*, LightType> values[] = {
        {"Directional", LightType::Directional}, {"Point", LightType::Point}, {"Spot", LightType::Spot}};
};

class Light : public Component {
public:
    LightType type = LightType::Point;
    Color color = Color::White();
    float intensity = 1;
    float range = 10;       // world units; the light fades to nothing there
    float spotAngle = 30;   // full cone angle in degrees
    float innerSpotAngle = 20;  // full angle of the cone's bright core
    bool shadows = false;

    static void Reflect(TypeBuilder<Light>& t) {
        t.Field("type", &Light::type)
            .Field("color", &Light::color)
            .Field("intensity", &Light::intensity)
            .Field("range", &Light::range)
            .Field("spotAngle", &Light::spotAngle)
            .Field("innerSpotAngle", &Light::innerSpotAngle)
            .Field("shadows", &Light::shadows);
    }
};

}  // namespace engine
