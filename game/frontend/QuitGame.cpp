/*
 * Logs which object asked, then requests the application's quit.
 */
#include "game/frontend/QuitGame.h"

#include "engine/platform/Application.h"
#include "engine/platform/Log.h"

void QuitGame::Quit() {
    engine::Log::Info("Quit from '{}'", Name());
    engine::Application::Quit();
}
