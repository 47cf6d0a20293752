/*
 * Saves changed preferences at the end of a frame, and at quit.
 */
#include "engine/core/PrefsSystem.h"

#include "engine/platform/Prefs.h"

namespace engine {

void PrefsSystem::EndFrame(float) {
    PrefStore& prefs = PlayerPrefs::Store();
    const World& world = GetWorld();
    const double now = world.GetTime().realTime;
    if (!prefs.Dirty()) return;
    // savedAt_ starts far in the past, so the first change is written without delay.
    if (!world.SceneLoadPending() && now - savedAt_ < MinInterval) return;
    prefs.Save();
    savedAt_ = now;
}

void PrefsSystem::Quitting() { PlayerPrefs::Store().Save(); }

}  // namespace engine
