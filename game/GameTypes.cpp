/*
 * Fills the engine's type registry with the game's component classes, each under a name string.
 * One call does it all: the engine's types go in first, then the classes listed here, with the
 * player types added by their own function partway through. The registry is the state all these
 * steps share. Scene validation reads its entries for a type's name, declared lookups and places,
 * so a class has to be registered before a scene that uses it is validated.
 */
#include "game/GameTypes.h"

#include "engine/EngineTypes.h"
#include "engine/scene/Reflect.h"
#include "game/ads/AdManager.h"
#include "game/ads/DemoCalling.h"
#include "game/car/CarMovingScript.h"
#include "game/car/FuelFillBarScript.h"
#include "game/core/FinishPointTrigger.h"
#include "game/core/GameController.h"
#include "game/doors/DoorAudioSourceScript.h"
#include "game/doors/DoorDetectionLite.h"
#include "game/doors/DoorOpenWhenEnemyHitScript.h"
#include "game/doors/DoorRotationLite.h"
#include "game/doors/helloscript.h"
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
#include "game/enemies/EnemyVoice.h"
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
#include "game/menus/DropDownScript.h"
#include "game/menus/InformationProvider.h"
#include "game/menus/KeyFocus.h"
#include "game/menus/LevelSelection.h"
#include "game/menus/MainMenu.h"
#include "game/menus/PlayerSelection.h"
#include "game/menus/SplashScreen.h"
#include "game/locks/InputFieldScript.h"
#include "game/locks/ObjectRotator.h"
#include "game/locks/PasswordNote.h"
#include "game/locks/RaiseOnShow.h"
#include "game/locks/ScreenFade.h"
#include "game/player/LifeTimerCounter.h"
#include "game/weapons/BulletMoveScript.h"
#include "game/weapons/DestroyTrap.h"
#include "game/weapons/TrapScript.h"
#include "game/settings/SettingsScreen.h"

namespace game {

// Declared by hand, so no player header is needed for the call below. The definition has to sit in
// namespace game with the same empty parameter list, or the program does not link.
void RegisterPlayerTypes();

void RegisterGameTypes() {
    // Runs before any game class is registered, so a caller of RegisterGameTypes need not call it
    // first.
    engine::RegisterEngineTypes();
    auto& registry = engine::Registry::Get();
    // The class and the string are independent: the compiler does not check that they agree.
    // Renaming a class leaves its registered name as it was, and a string pasted from another line
    // still builds.
    registry.Register<GameController>("GameController");
    registry.Register<FinishPointTrigger>("FinishPointTrigger");
    registry.Register<GameTutorial>("GameTutorial");
    registry.Register<Counnter>("Counnter");
    registry.Register<MyNotification>("MyNotification");
    // Registered here directly, although its header lies in game/player.
    registry.Register<LifeTimerCounter>("LifeTimerCounter");
    // The namespace qualifies only the template argument; the registered name leaves it out, so a
    // class of the same name in another namespace would need a different string.
    registry.Register<Korvane::AdManager>("AdManager");
    registry.Register<Korvane::DemoCalling>("DemoCalling");
    registry.Register<EnemyScript>("EnemyScript");
    // Takes no registry argument, so it has to fetch the shared one itself; the local reference
    // stays usable for the lines after it.
    RegisterPlayerTypes();
    registry.Register<TakeScreenshot>("TakeScreenshot");
    registry.Register<EasyFramerateCounter>("EasyFramerateCounter");
    registry.Register<PauseWhileShown>("PauseWhileShown");
    registry.Register<QuitGame>("QuitGame");
    registry.Register<SaveNotice>("SaveNotice");
    registry.Register<FieldOfView>("FieldOfView");
    // The validator turns a lookup by type into words through this entry: a lookup for Monster
    // that finds nothing reads "finds a Monster, and the scene has none". Without the entry its
    // fallback word would make that "finds a component".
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
    registry.Register<SplashScreen>("SplashScreen");
    registry.Register<MainMenu>("MainMenu");
    registry.Register<DropDownScript>("DropDownScript");
    registry.Register<InformationProvider>("InformationProvider");
    registry.Register<LevelSelection>("LevelSelection");
    registry.Register<PlayerSelection>("PlayerSelection");
    registry.Register<KeyFocus>("KeyFocus");
    registry.Register<BulletMoveScript>("BulletMoveScript");
    registry.Register<TrapScript>("TrapScript");
    registry.Register<DestroyTrap>("DestroyTrap");
    registry.Register<FuelFillBarScript>("FuelFillBarScript");
    registry.Register<CarMovingScript>("CarMovingScript");
    registry.Register<InputFieldScript>("InputFieldScript");
    registry.Register<ObjectRotator>("ObjectRotator");
    registry.Register<PasswordNote>("PasswordNote");
    registry.Register<ScreenFade>("ScreenFade");
    registry.Register<RaiseOnShow>("RaiseOnShow");
    registry.Register<AnimationScript>("AnimationScript");
    // Each of the numbered variants needs an entry of its own. The validator compares exact types,
    // so a SecondCharacterAIScript in the scene does not satisfy a lookup for CharacterAIScript,
    // whatever the classes inherit.
    registry.Register<CharacterAIScript>("CharacterAIScript");
    registry.Register<SecondCharacterAIScript>("SecondCharacterAIScript");
    registry.Register<ThirdCharacterAIScript>("ThirdCharacterAIScript");
    registry.Register<StartGameCameraScript>("StartGameCameraScript");
    registry.Register<ThirdPanelOn>("ThirdPanelOn");
    registry.Register<StartandEndCheck>("StartandEndCheck");
    registry.Register<EndGameCarScript>("EndGameCarScript");
    registry.Register<EndPlayerRunScript>("EndPlayerRunScript");
    registry.Register<EndCameraScript>("EndCameraScript");
    // Stands apart from the other classes of game/enemies: the list is not strictly grouped by
    // folder, so look for a class by its name before adding a line for it.
    registry.Register<EnemyVoice>("EnemyVoice");
    registry.Register<SettingsScreen>("SettingsScreen");
}

}  // namespace game
