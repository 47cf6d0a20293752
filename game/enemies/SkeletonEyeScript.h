#pragma once
// The pulsing eyes of the scare doors' skeletons: the eyes' glow rises from nothing to its
// peak and falls back, one way every (ceiling - floor) / 0.3 seconds of game time.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Reflect.h"

class SkeletonEyeScript : public engine::Component {
public:
    static constexpr float kRate = 0.3f;  // glow units per second

    engine::Color color = engine::Color::White();  // the glow at full strength
    engine::Ref<engine::MeshRenderer> mat;         // the eyes, whose material glows
    float floor = 0.3f;
    float ceiling = 1;

    void Update() override;

    // The glow's strength at a game time: the ping-pong of time × 0.3 over
    // ceiling - floor, from linear light to gamma.
    float Glow(double time) const;

    static void Reflect(engine::TypeBuilder<SkeletonEyeScript>& t) {
        t.Field("color", &SkeletonEyeScript::color)
            .Field("mat", &SkeletonEyeScript::mat)
            .Field("floor", &SkeletonEyeScript::floor)
            .Field("ceiling", &SkeletonEyeScript::ceiling);
    }
};
