/*
 * Starts and ends a scare at either of two doors: four bound operations pass the door's animator
 * parameter to two shared routines. On start it also resets the saved data and loads the progress.
 */
#include "game/doors/helloscript.h"

#include "engine/scene/Reflect.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"

void helloscript::Start() {
    // The reset has to come first; after the load it would throw away whatever the load had stored
    // here.
    SaveData::Instance = SaveData{};
    SaveLoad::LoadProgress();
}

// Each reference is tested on its own, so a scene without one of them still gets the rest.
void helloscript::Scare(const char* doorParameter) {
    if (audioSource) audioSource->Play();
    if (DoorSAnimation) DoorSAnimation->SetBool(doorParameter, false);
    if (SkeletonAnim) SkeletonAnim->SetBool("SkeletonAnimaton", true);
    // The health component's own operation, reached through the registry that every
    // button and animation event uses.
    if (playerHealth && playerHealth->Type()) playerHealth->Type()->Call(*playerHealth, "DecreaseHealthFunction");
}

void helloscript::Calm(const char* doorParameter) {
    if (audioSource) audioSource->Stop();
    if (DoorSAnimation) DoorSAnimation->SetBool(doorParameter, false);
    if (SkeletonAnim) SkeletonAnim->SetBool("SkeletonAnimaton", false);
}

void helloscript::SoundPlayFunction() { Scare("NewDoor"); }
void helloscript::SoundStopFunction() { Calm("NewDoor"); }
void helloscript::SecondDoorOpenFunction() { Scare("NewDoorSS"); }
void helloscript::SecondDoorCloseFunction() { Calm("NewDoorSS"); }
