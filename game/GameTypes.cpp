#include "game/GameTypes.h"

#include "engine/EngineTypes.h"
#include "engine/scene/Reflect.h"
#include "game/ads/AdManager.h"
#include "game/ads/DemoCalling.h"
#include "game/core/FinishPointTrigger.h"
#include "game/core/GameController.h"
#include "game/doors/DoorAudioSourceScript.h"
#include "game/doors/DoorDetectionLite.h"
#include "game/doors/DoorOpenWhenEnemyHitScript.h"
#include "game/doors/DoorRotationLite.h"
#include "game/doors/helloscript.h"
#include "game/enemies/EnemyScript.h"
#include "game/enemies/FieldOfView.h"
#include "game/enemies/Monster.h"
#include "game/enemies/SkeletonEyeScript.h"
#include "game/fixtures/ElevatorScript.h"
#include "game/fixtures/InteractiveObject.h"
#include "game/fixtures/Interactor.h"
#include "game/fixtures/ReticleController.h"
#include "game/frontend/Counnter.h"
#include "game/frontend/EasyFramerateCounter.h"
#include "game/frontend/GameTutorial.h"
#include "game/frontend/MyNotification.h"
#include "game/frontend/PauseWhileShown.h"
#include "game/frontend/QuitGame.h"
#include "game/frontend/SaveNotice.h"
#include "game/frontend/TakeScreenshot.h"
#include "game/interaction/DetectObjectThroughRayCast.h"
#include "game/interaction/OrignalCardScript.h"
#include "game/interaction/ProbeReticle.h"
#include "game/items/BatteryandOilSpawnScript.h"
#include "game/items/DrinkSpawnScript.h"
#include "game/items/ObjectColliderScript.h"
#include "game/items/ObjectHitGroundScript.h"
#include "game/items/ObjectRandomAppearScript.h"
#include "game/player/LifeTimerCounter.h"
#include "game/settings/SettingsScreen.h"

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
    registry.Register<FieldOfView>("FieldOfView");
    registry.Register<Monster>("Monster");
    registry.Register<SkeletonEyeScript>("SkeletonEyeScript");
    registry.Register<DoorAudioSourceScript>("DoorAudioSourceScript");
    registry.Register<DoorRotationLite>("DoorRotationLite");
    registry.Register<DoorOpenWhenEnemyHitScript>("DoorOpenWhenEnemyHitScript");
    registry.Register<DoorDetectionLite>("DoorDetectionLite");
    registry.Register<helloscript>("helloscript");
    registry.Register<ElevatorScript>("ElevatorScript");
    registry.Register<InteractiveObject>("InteractiveObject");
    registry.Register<ReticleController>("ReticleController");
    registry.Register<Interactor>("Interactor");
    registry.Register<DetectObjectThroughRayCast>("DetectObjectThroughRayCast");
    registry.Register<OrignalCardScript>("OrignalCardScript");
    registry.Register<ProbeReticle>("ProbeReticle");
    registry.Register<ObjectHitGroundScript>("ObjectHitGroundScript");
    registry.Register<ObjectColliderScript>("ObjectColliderScript");
    registry.Register<BatteryandOilSpawnScript>("BatteryandOilSpawnScript");
    registry.Register<ObjectRandomAppearScript>("ObjectRandomAppearScript");
    registry.Register<DrinkSpawnScript>("DrinkSpawnScript");
    registry.Register<SettingsScreen>("SettingsScreen");
}

}  // namespace game
