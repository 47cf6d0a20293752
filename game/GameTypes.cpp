#include "game/GameTypes.h"

#include "engine/scene/Builtins.h"
#include "engine/scene/Reflect.h"
#include "game/frontend/Counnter.h"
#include "game/frontend/MyNotification.h"
#include "game/player/LifeTimerCounter.h"

namespace game {

void RegisterGameTypes() {
    engine::RegisterEngineTypes();
    auto& r = engine::Registry::Get();
    r.Register<Counnter>("Counnter");
    r.Register<MyNotification>("MyNotification");
    r.Register<LifeTimerCounter>("LifeTimerCounter");
}

}  // namespace game
