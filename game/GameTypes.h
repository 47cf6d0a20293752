#pragma once
// Registers every component type of the game with the engine's registry, after the
// engine's own. Called once at start-up by the executable and by the tests.
namespace game {
void RegisterGameTypes();
}
