/*
 * Supplies the fixed texts of the house advert as a newly built value on each call.
 */
#include "game/ads/HouseAdverts.h"

namespace Korvane {

engine::ads::AdCreative HouseAdvert() {
    return {"Wrong House", "You have entered in a wrong house. Escape to survive.",
            "Wrong House - Escape to survive. Play now!"};
}

}  // namespace Korvane
