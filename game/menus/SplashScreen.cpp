/*
 * Restores the time scale before starting a coroutine that waits in game time, since at scale 0
 * the wait would not end.
 */
#include "game/menus/SplashScreen.h"

#include "engine/core/Coroutine.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "game/menus/MenuFlow.h"

void SplashScreen::Start() {
    menus::ResumeTimeAndSound(Time());
    menus::LoadSaveOnce();
    StartCoroutine(OpenNextScene());
}

engine::Routine SplashScreen::OpenNextScene() {
    // A negative WaitTime counts as 0.
    co_await engine::WaitForSeconds(engine::Math::Clamp(WaitTime, 0.0f, 60.0f));
    GetWorld().LoadScene(ToName(NextScene));
}
