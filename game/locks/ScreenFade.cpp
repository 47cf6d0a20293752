/*
 * Scales the image's opacity by the share of the fade time elapsed, restarting at each enable.
 */
#include "game/locks/ScreenFade.h"

#include "engine/core/GameObject.h"

#include <algorithm>

void ScreenFade::Awake() {
    // Read before Apply first overwrites the alpha, which would otherwise become the target.
    if (auto* image = GetGameObject().GetComponent<engine::Image>()) targetAlpha_ = image->color.a;
}

void ScreenFade::OnEnable() {
    elapsed_ = 0;
    Apply();
}

void ScreenFade::Update() {
    elapsed_ += Time().unscaledDeltaTime;
    Apply();
}

void ScreenFade::Apply() {
    auto* image = GetGameObject().GetComponent<engine::Image>();
    if (!image) return;
    // With Seconds 2, half a second gives 0.25; zero or less shows full opacity at once.
    const float share = Seconds > 0 ? std::clamp(elapsed_ / Seconds, 0.0f, 1.0f) : 1.0f;
    image->color.a = targetAlpha_ * share;
}
