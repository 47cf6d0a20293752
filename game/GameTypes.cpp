#include "game/GameTypes.h"

#include "engine/scene/Builtins.h"

namespace game {

void RegisterGameTypes() {
    engine::RegisterEngineTypes();
}

}  // namespace game
