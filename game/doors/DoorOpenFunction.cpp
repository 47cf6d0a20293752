/*
 * Turns one press into either a flip of the car's front or one swing of a door with its sound.
 */
#include "game/doors/DoorOpenFunction.h"

#include "engine/platform/Log.h"
#include "game/doors/DoorRotationLite.h"

namespace doors {

void DoorOpenFunction(engine::Component& probe, engine::GameObject* hitObject, engine::Animator* carAnimator,
                      bool& carFrontCheck) {
    if (!hitObject) return;
    if (hitObject->CompareTag("CarFront")) {
        if (!carAnimator) {
            engine::Log::Error("{}: no car animator for the car's front", probe.Name());
            return;
        }
        // While the flag is true this sends FrontOpen true and FrontClose false; the flip below
        // makes the next press send the reverse.
        carAnimator->SetBool("FrontOpen", carFrontCheck);
        carAnimator->SetBool("FrontClose", !carFrontCheck);
        carFrontCheck = !carFrontCheck;
        return;
    }
    DoorRotationLite* door = hitObject->GetComponent<DoorRotationLite>();
    if (!door) {
        engine::Log::Error("'{}' is tagged \"{}\" but has no DoorRotationLite", hitObject->Name(), hitObject->Tag());
        return;
    }
    // Guards both routines: the sound flag flips on every call, so a press in mid-swing would put
    // sound and leaf at odds.
    if (door->RotationPending) return;
    probe.StartCoroutine(door->Move());
    probe.StartCoroutine(door->DoorOpenCloseFunction());
}

}  // namespace doors
