#include "game/ads/AdUnitSupport.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"

namespace Korvane {

engine::ads::AdRequest BuildAdRequest() {
    engine::ads::AdRequest::Builder builder;
    if (engine::PlayerPrefs::GetInt("GDPR", 0) == 1) builder.AddExtra("npa", "1");
    return builder.Build();
}

AdUnitBase::~AdUnitBase() {
    // The waits resume into this unit; they must not outlive it.
    if (engine::Component* host = host_.Get())
        for (engine::CoroutineId id : waits_) host->StopCoroutine(id);
}

void AdUnitBase::StartWait(engine::Routine wait) {
    engine::Component* host = host_.Get();
    if (!host) {
        engine::Log::Warning("Ad unit: no component to run the retry wait on; the retry is dropped");
        return;
    }
    // Only the last few can still be waiting (each retry waits for the answer of the one
    // before); stopping a finished one does nothing.
    if (engine::CoroutineId id = host->StartCoroutine(std::move(wait))) waits_.push_back(id);
    if (waits_.size() > 8) waits_.erase(waits_.begin());
}

}  // namespace Korvane
