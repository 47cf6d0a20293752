#pragma once
// Our own advert: the one the advertising network shows in every full-screen ad and banner.
#include "engine/services/ads/AdTypes.h"

namespace Korvane {

engine::ads::AdCreative HouseAdvert();

}  // namespace Korvane
