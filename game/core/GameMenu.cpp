// The in-game menu: pause, resume, retry, next level, main menu and the run reset. These are
// also where the gameplay scene asks for its interstitials, paced by AdsCounter2.
#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "game/ads/AdManager.h"
#include "game/core/GameController.h"
#include "game/core/GameManager.h"
#include "game/core/SaveLoad.h"
#include "game/frontend/Counnter.h"

int GameController::AdsCounter2 = 2;

void GameController::PauseGame() {
    // Two pauses without a resume between them earn the pause button its own advert.
    if (--AdsCounter2 == 0) {
        Korvane::AdManager::ShowInterstitial();
        AdsCounter2 = 2;
    }
    Time().SetTimeScale(0);
    engine::AudioListener::SetPaused(true);
}

void GameController::ResumeGame() {
    Korvane::AdManager::ShowInterstitial();
    AdsCounter2 = 2;
    Time().SetTimeScale(1);
    engine::AudioListener::SetPaused(false);
}

void GameController::RetryLevel() {
    Korvane::AdManager::ShowInterstitial();
    GetWorld().LoadScene(GetWorld().SceneBuildIndex());
}

void GameController::NextLevel() {
    // Nothing past the last playable level, also when the session's level already lies
    // beyond it (a stored level past the end).
    if (currentLevel >= PlayableLevels) return;
    GameManager::Instance().CurrentLevel += 1;
    GetWorld().LoadScene(ToName(NextScene));
}

void GameController::MainMenu() {
    Korvane::AdManager::ShowInterstitial();
    GetWorld().LoadScene(ToName(PreviousScene));
}

void GameController::ResetValueFunction() {
    engine::PlayerPrefs::DeleteAll();
    SaveData& save = SaveData::Instance;
    save.ClearEscapeProgress();
    save.ModeSelected = true;
    SaveLoad::SaveProgress();
    if (Counnter::instance)
        Counnter::instance->savedate();
    else
        engine::Log::Error("Counnter does not exist !");
}
