#include "game/GameTypes.h"

#include "engine/scene/Builtins.h"
#include "engine/scene/Reflect.h"
#include "game/ads/AdManager.h"
#include "game/ads/DemoCalling.h"

namespace game {

void RegisterGameTypes() {
    engine::RegisterEngineTypes();
    engine::Registry& r = engine::Registry::Get();
    r.Register<Korvane::AdManager>("AdManager");
    r.Register<Korvane::DemoCalling>("DemoCalling");
}

}  // namespace game
