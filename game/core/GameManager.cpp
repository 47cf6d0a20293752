/*
 * Forwards objective, loss, character and clock requests to the level controller, looked up afresh
 * on each call through the registered world, so no controller pointer is kept across scenes.
 */
#include "game/core/GameManager.h"

#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "game/core/LevelControl.h"

GameManager& GameManager::Instance() {
    static GameManager instance;
    return instance;
}

LevelControl* GameManager::FindController() const {
    const engine::Component* level = level_.Get();
    engine::GameObject* holder = level ? level->GetWorld().FindWithTag("GameController") : nullptr;
    // The tag only finds the object; its first living component that implements LevelControl is
    // the controller.
    if (holder)
        for (auto& c : holder->Components())
            if (auto* controller = dynamic_cast<LevelControl*>(c.get()); controller && c->IsAlive()) return controller;
    engine::Log::Error("GameController does not exist !");
    return nullptr;
}

void GameManager::TaskComplete() {
    LevelControl* controller = FindController();
    if (!controller) return;
    // Lowered before the check, so OnLevelCheck runs with the new count; a surplus completion
    // leaves it at 0.
    if (Objectives > 0) --Objectives;
    controller->OnLevelCheck(0);
}

void GameManager::GameLoose(int reasonIndex) {
    if (GameStatus == "Loose") {
        engine::Log::Warning("Game loose being called multiple times !");
        return;
    }
    LevelControl* controller = FindController();
    if (!controller) return;
    // Set only after a controller is found, so a loss without one can be reported again, and
    // before the call, so a nested GameLoose stops at the guard.
    GameStatus = "Loose";
    controller->OnLevelCheck(reasonIndex);
}

void GameManager::SwitchPlayer(int index, bool active) {
    if (LevelControl* controller = FindController()) controller->SwitchPlayer(index, active);
}

void GameManager::PauseTimer() {
    if (LevelControl* controller = FindController()) controller->SetTimerPaused(true);
}

void GameManager::ResumeTimer() {
    if (LevelControl* controller = FindController()) controller->SetTimerPaused(false);
}
