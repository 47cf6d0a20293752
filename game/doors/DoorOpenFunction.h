#pragma once
// What the interaction probe's door-open button does with what the probe rests on (the
// probe shows the button only on an object tagged "Door" or "CarFront"): the car's front
// opens and closes through the car's animator; a door swings, with its open or close
// sound, unless a swing of it is under way. The swing and the sound run on the probe's
// own component. The probe keeps `carFrontCheck` (true at first: the next press opens).
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace doors {

void DoorOpenFunction(engine::Component& probe, engine::GameObject* hitObject, engine::Animator* carAnimator,
                      bool& carFrontCheck);

}  // namespace doors
