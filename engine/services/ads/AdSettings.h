#pragma once
// How the simulated advertising network behaves: how long initialisation and loads take
// (seconds of real time), how often a load is filled, how long a full-screen ad counts
// down before it can be closed or pays its reward, the reward, and failures on demand.
// Read from assets/settings/ads.json; tests set it directly.
#include "engine/services/ads/AdTypes.h"

#include "engine/platform/JsonRead.h"

#include <string>
#include <vector>

namespace engine::ads {

struct AdFormatSettings {
    double loadLatency = 1.0;  // seconds from a load to its answer
    double fillRate = 1.0;     // share of loads that get an ad, 0..1
    double countdown = 5.0;    // full-screen ads: seconds before close (interstitial) or reward (rewarded)
};

// The next `count` loads (or shows) of this format, and of this ad unit when one is
// named, fail with `error`. A negative count fails every one from now on.
struct ForcedFailure {
    AdFormat format = AdFormat::Interstitial;
    int count = 1;
    AdError error = AdError::NoFill();
    std::string adUnitId;  // empty: any unit of the format
    bool onShow = false;   // a show fails rather than a load
};

struct AdNetworkSettings {
    double initLatency = 0.5;
    std::vector<AdapterStatus> adapters = {{"HouseAds", AdapterState::Ready, "Ready"},
                                           {"BeaconMediation", AdapterState::Ready, "Ready"},
                                           {"HearthMediation", AdapterState::Ready, "Ready"}};
    AdFormatSettings banner{0.5, 1.0, 0.0};
    AdFormatSettings interstitial{1.0, 1.0, 5.0};
    AdFormatSettings rewarded{1.5, 1.0, 15.0};
    Reward reward{1, "Reward"};
    // Some adapters report the reward only after the video has been closed.
    bool rewardAfterClose = false;
    std::vector<ForcedFailure> failures;

    AdFormatSettings& For(AdFormat format);
    const AdFormatSettings& For(AdFormat format) const;
};

// Reads the settings; members missing from `json` keep their defaults, and members of
// the wrong kind or out of range are reported (each an error line naming `source` and the
// member) and keep their defaults.
AdNetworkSettings ReadAdSettings(const Json& json, const std::string& source);
// The same from a file; a missing or unreadable file gives the defaults with a warning.
AdNetworkSettings ReadAdSettingsFile(const std::string& path);

}  // namespace engine::ads
