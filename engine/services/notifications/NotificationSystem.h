#pragma once
// Shows the local notifications that fall due: once on the first frame (those that fell
// due while the game was closed) and then every `interval` seconds of real time.
#include "engine/core/World.h"

namespace engine {

class NotificationSystem : public System {
public:
    explicit NotificationSystem(float interval = 1.0f) : interval_(interval) {}

    void BeginFrame(float unscaledDt) override;

private:
    float interval_;
    float sinceCheck_ = 0;
    bool checkedOnce_ = false;
};

}  // namespace engine
