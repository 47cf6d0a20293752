#include "game/GameTypes.h"

#include "engine/EngineTypes.h"
#include "engine/scene/Reflect.h"
#include "game/ads/AdManager.h"
#include "game/ads/DemoCalling.h"
#include "game/core/FinishPointTrigger.h"
#include "game/core/GameController.h"
#include "game/cutscenes/AnimationScript.h"
#include "game/cutscenes/CharacterAIScript.h"
#include "game/cutscenes/SecondCharacterAIScript.h"
#include "game/cutscenes/ThirdCharacterAIScript.h"
#include "game/cutscenes/StartGameCameraScript.h"
#include "game/cutscenes/ThirdPanelOn.h"
#include "game/cutscenes/StartandEndCheck.h"
#include "game/cutscenes/EndGameCarScript.h"
#include "game/cutscenes/EndPlayerRunScript.h"
#include "game/cutscenes/EndCameraScript.h"
#include "game/enemies/EnemyScript.h"
#include "game/frontend/Counnter.h"
#include "game/frontend/EasyFramerateCounter.h"
#include "game/frontend/GameTutorial.h"
#include "game/frontend/MyNotification.h"
#include "game/frontend/PauseWhileShown.h"
#include "game/frontend/QuitGame.h"
#include "game/frontend/SaveNotice.h"
#include "game/frontend/TakeScreenshot.h"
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
    registry.Register<AnimationScript>("AnimationScript");
    registry.Register<CharacterAIScript>("CharacterAIScript");
    registry.Register<SecondCharacterAIScript>("SecondCharacterAIScript");
    registry.Register<ThirdCharacterAIScript>("ThirdCharacterAIScript");
    registry.Register<StartGameCameraScript>("StartGameCameraScript");
    registry.Register<ThirdPanelOn>("ThirdPanelOn");
    registry.Register<StartandEndCheck>("StartandEndCheck");
    registry.Register<EndGameCarScript>("EndGameCarScript");
    registry.Register<EndPlayerRunScript>("EndPlayerRunScript");
    registry.Register<EndCameraScript>("EndCameraScript");
}

}  // namespace game
