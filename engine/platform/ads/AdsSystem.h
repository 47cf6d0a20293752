#pragma once
// The advertising network's place in the frame: at the start of every frame it moves
// the network's clock on by the frame's real time and delivers the answers queued since
// the last frame, on the main thread.
#include "engine/core/World.h"

#include <string>

namespace engine::ads {

class AdsSystem : public System {
public:
    void BeginFrame(float unscaledDt) override;
};

// Reads the network's behaviour from `settingsPath` (assets/settings/ads.json unless
// given) and adds the system to the world.
AdsSystem* InstallAds(World& world, const std::string& settingsPath = {});

}  // namespace engine::ads
