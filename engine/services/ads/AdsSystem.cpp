/*
 * Drives the shared ad network once a frame: names the current world as its screen, advances its
 * clock, delivers queued callbacks, then holds or releases the held world. The hold is set last,
 * so it reflects whatever advert state the callbacks leave behind.
 */
#include "engine/services/ads/AdsSystem.h"

#include "engine/services/ads/AdNetwork.h"
#include "engine/services/ads/AdScreens.h"
#include "engine/scene/Assets.h"

namespace engine::ads {

AdsSystem::~AdsSystem() {
    if (screen_) AdNetwork::Get().ClearScreen(*screen_);
}

void AdsSystem::BeginFrame(float unscaledDt) {
    AdNetwork& network = AdNetwork::Get();
    screen_ = &GetWorld();
    network.SetScreen(*screen_);
    network.Advance(unscaledDt);
    network.DeliverCallbacks();
    if (holds_) holds_->SetHeld(network.FullScreenAd() != nullptr);
}

AdsSystem* InstallAds(World& world, const std::string& settingsPath) {
    RegisterAdTypes();
    AdNetwork::Get().LoadSettings(settingsPath.empty() ? Assets::Path("settings/ads.json") : settingsPath);
    return world.AddSystem(std::make_unique<AdsSystem>(&world));
}

}  // namespace engine::ads
