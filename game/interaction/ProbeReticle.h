#pragma once
// The dot in the middle of the screen: small and dim while the probe rests on nothing it
// can act on, larger and bright while it does (an item within reach, a door, a lock...).
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Graphics.h"

class ProbeReticle : public engine::Component {
public:
    engine::Color idleColor{1, 1, 1, 0.45f};
    engine::Color usableColor{1, 0.86f, 0.45f, 0.95f};
    float idleSize = 14;    // reference pixels
    float usableSize = 34;  // reference pixels

    void LateUpdate() override;

    static void Reflect(engine::TypeBuilder<ProbeReticle>& t) {
        t.Field("idleColor", &ProbeReticle::idleColor)
            .Field("usableColor", &ProbeReticle::usableColor)
            .Field("idleSize", &ProbeReticle::idleSize)
            .Field("usableSize", &ProbeReticle::usableSize);
    }
};
