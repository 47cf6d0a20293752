#pragma once
// A panel that looks modal stops the game behind it: while its object is shown, game
// time and the listener are paused; when it goes away they are put back as they were.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

class PauseWhileShown : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<PauseWhileShown>&) {}

private:
    float timeScaleBefore_ = 1;
    bool listenerPausedBefore_ = false;
};
