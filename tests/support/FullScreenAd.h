#pragma once
// The full-screen advert the ad network shows over the game: its parts, and its close button.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/services/ads/AdNetwork.h"
#include "engine/services/ads/AdScreens.h"
#include "engine/ui/Ui.h"

namespace testing_support {

// The child called `name` of the advert on screen; nullptr if none is shown or it has none.
inline engine::GameObject* OverlayPart(const char* name) {
    engine::GameObject* root = engine::ads::AdNetwork::Get().FullScreenOverlay();
    if (!root) return nullptr;
    for (engine::Transform* child : root->GetTransform().Children())
        if (child->GetGameObject().Name() == name) return &child->GetGameObject();
    return nullptr;
}

// Clicks the close button of the advert on screen; false if there is none to click.
inline bool ClickClose() {
    engine::GameObject* close = OverlayPart(engine::ads::kCloseButtonName);
    return close && engine::Ui::Click(*close);
}

}  // namespace testing_support
