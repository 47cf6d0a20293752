#include "game/GameTypes.h"

#include "engine/scene/Builtins.h"
#include "game/frontend/EasyFramerateCounter.h"
#include "game/frontend/TakeScreenshot.h"

namespace game {

void RegisterGameTypes() {
    engine::RegisterEngineTypes();
    engine::Registry& r = engine::Registry::Get();
    r.Register<TakeScreenshot>("TakeScreenshot");
    r.Register<EasyFramerateCounter>("EasyFramerateCounter");
}

}  // namespace game
