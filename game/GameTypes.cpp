#include "game/GameTypes.h"

#include "engine/scene/Builtins.h"
#include "game/core/GameController.h"
#include "game/frontend/GameTutorial.h"

namespace game {

void RegisterGameTypes() {
    engine::RegisterEngineTypes();
    auto& registry = engine::Registry::Get();
    registry.Register<GameController>("GameController");
    registry.Register<GameTutorial>("GameTutorial");
}

}  // namespace game
