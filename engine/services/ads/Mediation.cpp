/*
 * Forwards each mediation consent call unchanged to the shared ad network, keeping no copy here.
 */
#include "engine/services/ads/Mediation.h"

#include "engine/services/ads/AdNetwork.h"

namespace engine::ads {

void BeaconMediation::SetGdprConsent(bool consent) { AdNetwork::Get().SetBeaconGdprConsent(consent); }

void HearthMediation::SetDataUse(HearthDataUse use) { AdNetwork::Get().SetHearthDataUse(use); }

}  // namespace engine::ads
