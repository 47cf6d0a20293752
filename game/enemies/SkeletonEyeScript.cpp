/*
 * Each frame, scales the glow colour by a strength computed from game time and writes it to the
 * material's emission.
 */
#include "game/enemies/SkeletonEyeScript.h"

#include "engine/core/Time.h"

#include <cmath>

float SkeletonEyeScript::Glow(double time) const {
    const double length = ceiling - floor;
    if (length <= 0) return 0;
    // With floor 0.3 and ceiling 1 the cycle is 1.4 long: at 3 s, 0.9 is past the 0.7 peak and
    // folds back to 0.5.
    const double t = std::fmod(time * kRate, 2 * length);
    const float linear = static_cast<float>(t <= length ? t : 2 * length - t);
    return engine::Color{linear, linear, linear, 1}.Gamma().r;
}

void SkeletonEyeScript::Update() {
    engine::MeshRenderer* eyes = mat.Get();
    if (!eyes) return;
    const float g = Glow(Time().gameTime);
    eyes->material.emission = {color.r * g, color.g * g, color.b * g, color.a * g};
}
