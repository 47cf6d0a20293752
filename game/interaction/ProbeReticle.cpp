/*
 * Restyles the dot from the probe's usable flag, in LateUpdate so that the frame's Update has
 * already decided it.
 */
#include "game/interaction/ProbeReticle.h"

#include "engine/ui/Layout.h"
#include "game/interaction/DetectObjectThroughRayCast.h"

void ProbeReticle::LateUpdate() {
    const DetectObjectThroughRayCast* probe = DetectObjectThroughRayCast::instance.Get();
    // Without a live controller the dot looks idle.
    const bool usable = probe && probe->RestsOnUsable();
    if (auto* image = GetComponent<engine::Image>()) image->color = usable ? usableColor : idleColor;
    if (auto* rect = GetComponent<engine::RectTransform>()) {
        const float size = usable ? usableSize : idleSize;
        rect->sizeDelta = {size, size};
    }
}
