#include "game/GameTypes.h"

#include "engine/EngineTypes.h"
#include "engine/scene/Reflect.h"
#include "game/ads/AdManager.h"
#include "game/ads/DemoCalling.h"
#include "game/core/FinishPointTrigger.h"
#include "game/core/GameController.h"
#include "game/enemies/EnemyScript.h"
#include "game/frontend/Counnter.h"
#include "game/frontend/EasyFramerateCounter.h"
#include "game/frontend/GameTutorial.h"
#include "game/frontend/MyNotification.h"
#include "game/frontend/PauseWhileShown.h"
#include "game/frontend/QuitGame.h"
#include "game/frontend/SaveNotice.h"
#include "game/frontend/TakeScreenshot.h"
#include "game/menus/DropDownScript.h"
#include "game/menus/InformationProvider.h"
#include "game/menus/KeyFocus.h"
#include "game/menus/LevelSelection.h"
#include "game/menus/MainMenu.h"
#include "game/menus/PlayerSelection.h"
#include "game/menus/SplashScreen.h"
#include "game/player/LifeTimerCounter.h"

namespace game {

void RegisterPlayerTypes();

void RegisterGameTypes() {
    engine::RegisterEngineTypes();
    auto& registry = engine::Registry::Get();
    registry.Register<GameController>("GameController");
    registry.Register<FinishPointTrigger>("FinishPointTrigger");
    registry.Register<GameTutorial>("GameTutorial");
    registry.Register<Counnter>("Counnter");
    registry.Register<MyNotification>("MyNotification");
    registry.Register<LifeTimerCounter>("LifeTimerCounter");
    registry.Register<Korvane::AdManager>("AdManager");
    registry.Register<Korvane::DemoCalling>("DemoCalling");
    registry.Register<EnemyScript>("EnemyScript");
    RegisterPlayerTypes();
    registry.Register<TakeScreenshot>("TakeScreenshot");
    registry.Register<EasyFramerateCounter>("EasyFramerateCounter");
    registry.Register<PauseWhileShown>("PauseWhileShown");
    registry.Register<QuitGame>("QuitGame");
    registry.Register<SaveNotice>("SaveNotice");
    registry.Register<SplashScreen>("SplashScreen");
    registry.Register<MainMenu>("MainMenu");
    registry.Register<DropDownScript>("DropDownScript");
    registry.Register<InformationProvider>("InformationProvider");
    registry.Register<LevelSelection>("LevelSelection");
    registry.Register<PlayerSelection>("PlayerSelection");
    registry.Register<KeyFocus>("KeyFocus");
}

}  // namespace game
