/*
 * Remembers the time scale and listener state when enabled, stops both, and restores them when
 * disabled.
 */
#include "game/frontend/PauseWhileShown.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"

void PauseWhileShown::OnEnable() {
    // Read before the lines below change them, or OnDisable would restore a stopped game.
    timeScaleBefore_ = Time().timeScale;
    listenerPausedBefore_ = engine::AudioListener::Paused();
    Time().SetTimeScale(0);
    engine::AudioListener::SetPaused(true);
}

void PauseWhileShown::OnDisable() {
    Time().SetTimeScale(timeScaleBefore_);
    engine::AudioListener::SetPaused(listenerPausedBefore_);
}
