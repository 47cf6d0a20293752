#include "game/GameTypes.h"

#include "engine/scene/Builtins.h"

namespace game {

void RegisterPlayerTypes();

void RegisterGameTypes() {
    engine::RegisterEngineTypes();
    RegisterPlayerTypes();
}

}  // namespace game
