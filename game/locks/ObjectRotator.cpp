/*
 * Accumulates an angle from speed and frame time and writes it over one of the starting local
 * angles.
 */
#include "game/locks/ObjectRotator.h"

#include "engine/core/Transform.h"

#include <cmath>

void ObjectRotator::Start() { OriginalRotate = GetTransform().LocalEulerAngles(); }

void ObjectRotator::Update() {
    // fmod keeps the sign: 350 + 18 becomes 8, and -350 - 18 becomes -8.
    rotateDegree = std::fmod(rotateDegree + RotarSpeed * Time().deltaTime, 360.0f);
    engine::Vec3 angles = OriginalRotate;
    // Replaces the starting angle on this axis rather than adding to it.
    angles[static_cast<int>(RotateAxis)] = rotateDegree;
    GetTransform().SetLocalEulerAngles(angles);
}

void ObjectRotator::Reflect(engine::TypeBuilder<ObjectRotator>& t) {
    t.Field("RotateAxis", &ObjectRotator::RotateAxis)
        .Field("RotarSpeed", &ObjectRotator::RotarSpeed)
        .Field("rotateDegree", &ObjectRotator::rotateDegree)
        .Field("OriginalRotate", &ObjectRotator::OriginalRotate);
}
