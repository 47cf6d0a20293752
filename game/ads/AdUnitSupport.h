#pragma once
// What the three ad units share: the request they all build, the guard that keeps the
// network's late answers away from a unit that no longer exists, and the component that
// runs their retry waits.
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/services/ads/AdRequest.h"

#include <memory>
#include <utility>
#include <vector>

namespace Korvane {

// Reads "GDPR" from the preferences: 1 asks for non-personalised adverts ("npa" = "1"),
// anything else sends a request without extras.
engine::ads::AdRequest BuildAdRequest();

class AdUnitBase {
public:
    AdUnitBase() = default;
    AdUnitBase(const AdUnitBase&) = delete;
    AdUnitBase& operator=(const AdUnitBase&) = delete;
    virtual ~AdUnitBase();

    // The component whose timed sequences carry the unit's waits (the ad manager).
    void SetHost(engine::Component* host) { host_ = host; }
    engine::Component* Host() const { return host_.Get(); }

protected:
    // Wraps a handler so that it does nothing once this unit is gone: an ad the unit let go
    // of may still answer.
    template <class F>
    auto Guard(F f) const {
        return [life = std::weak_ptr<int>(life_), f = std::move(f)](auto&&... args) {
            if (!life.expired()) f(std::forward<decltype(args)>(args)...);
        };
    }
    // Runs `wait` on the host; without a live, active host the wait cannot run (logged).
    void StartWait(engine::Routine wait);

private:
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    engine::Ref<engine::Component> host_;
    std::vector<engine::CoroutineId> waits_;
};

}  // namespace Korvane
