#pragma once
// Spins its object about one local axis at a steady speed (the attic fan's blades). The
// other two angles stay as the object started; a speed of 0 holds it where it is.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"

#include <cstdint>

class ObjectRotator : public engine::Component {
public:
    enum class Axis : std::int32_t { X = 0, Y = 1, Z = 2 };

    Axis RotateAxis = Axis::Y;
    float RotarSpeed = 0;  // degrees per second, either way

    void Start() override;
    void Update() override;

    float RotateDegree() const { return rotateDegree; }

    static void Reflect(engine::TypeBuilder<ObjectRotator>& t);

private:
    float rotateDegree = 0;  // kept within (-360, 360)
    engine::Vec3 OriginalRotate{0, 0, 0};
};

template <>
struct engine::EnumNames<ObjectRotator::Axis> {
    static constexpr std::pair<const char*, ObjectRotator::Axis> values[] = {
        {"X", ObjectRotator::Axis::X}, {"Y", ObjectRotator::Axis::Y}, {"Z", ObjectRotator::Axis::Z}};
};
