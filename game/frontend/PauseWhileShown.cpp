#include "game/frontend/PauseWhileShown.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"

void PauseWhileShown::OnEnable() {
    timeScaleBefore_ = engine::Time::TimeScale();
    listenerPausedBefore_ = engine::AudioListener::Paused();
    engine::Time::SetTimeScale(0);
    engine::AudioListener::SetPaused(true);
}

void PauseWhileShown::OnDisable() {
    engine::Time::SetTimeScale(timeScaleBefore_);
    engine::AudioListener::SetPaused(listenerPausedBefore_);
}
