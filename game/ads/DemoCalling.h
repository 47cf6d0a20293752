/*
 * Offers the advert calls as operations without parameters, registered by name in Reflect.
 * CompletedMethod is the exception among them: it is the reward callback of ShowRewardBasedVideo
 * and only logs, so invoking it directly shows no advert.
 */
#pragma once
// Test buttons for the adverts: each operation calls the ad manager.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace Korvane {

class DemoCalling : public engine::Component {
public:
    void ShowBanner();
    void HideBanner();
    void ShowInterstitial();
    void ShowRewardBasedVideo();
    void CompletedMethod();

    static void Reflect(engine::TypeBuilder<DemoCalling>& t) {
        t.Operation("ShowBanner", &DemoCalling::ShowBanner)
            .Operation("HideBanner", &DemoCalling::HideBanner)
            .Operation("ShowInterstitial", &DemoCalling::ShowInterstitial)
            .Operation("ShowRewardBasedVideo", &DemoCalling::ShowRewardBasedVideo)
            .Operation("CompletedMethod", &DemoCalling::CompletedMethod);
    }
};

}  // namespace Korvane
