/*
 * Enters the player-side component types in the engine's shared registry, each under a string
 * name. The call has to come before anything looks these types up by name.
 */
#include "engine/scene/Reflect.h"
#include "game/player/Drinkscript.h"
#include "game/player/FixedTouchField.h"
#include "game/player/FootStepAnimationSCRIPT.h"
#include "game/player/MouseLook.h"
#include "game/player/MyScripts.h"
#include "game/player/PlayerGoDownUnderBed.h"
#include "game/player/PlayerHealthScript.h"
#include "game/player/PlayerMovement.h"

namespace game {

void RegisterPlayerTypes() {
    auto& r = engine::Registry::Get();
    // The name is a separate string, so renaming a class leaves it unchanged.
    r.Register<FixedTouchField>("FixedTouchField");
    r.Register<MyScripts>("MyScripts");
    r.Register<PlayerMovement>("PlayerMovement");
    r.Register<MouseLook>("MouseLook");
    r.Register<PlayerGoDownUnderBed>("PlayerGoDownUnderBed");
    r.Register<PlayerHealthScript>("PlayerHealthScript");
    r.Register<FootStepAnimationSCRIPT>("FootStepAnimationSCRIPT");
    r.Register<Drinkscript>("Drinkscript");
}

}  // namespace game
