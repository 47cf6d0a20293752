#pragma once
// The advertising network's place in the frame: at the start of every frame it moves
// the network's clock on by the frame's real time and delivers the answers queued since
// the last frame, on the main thread. Given a world, it holds that world while a
// full-screen advert is on screen, as the phone holds the game behind the advert's own
// screen.
#include "engine/core/World.h"

#include <string>

namespace engine::ads {

class AdsSystem : public System {
public:
    explicit AdsSystem(World* holds = nullptr) : holds_(holds) {}
    ~AdsSystem() override;
    void BeginFrame(float unscaledDt) override;

private:
    World* holds_;
    World* screen_ = nullptr;  // the world this system named as the network's screen
};

// Reads the network's behaviour from `settingsPath` (assets/settings/ads.json unless
// given) and adds the system to the world, holding it behind full-screen adverts.
AdsSystem* InstallAds(World& world, const std::string& settingsPath = {});

}  // namespace engine::ads
