/*
 * Turns an enemy's entry into or exit from the trigger into a request for one swing of the door.
 */
#include "game/doors/DoorOpenWhenEnemyHitScript.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Log.h"
#include "game/doors/DoorRotationLite.h"

void DoorOpenWhenEnemyHitScript::OnTriggerEnter(engine::Collider& other) { Swing(other); }

void DoorOpenWhenEnemyHitScript::OnTriggerExit(engine::Collider& other) { Swing(other); }

// Entry and exit ask for the same thing: `Move` picks the direction from where the leaf stands. A
// request during a swing is dropped, not queued.
void DoorOpenWhenEnemyHitScript::Swing(engine::Collider& other) {
    if (!other.CompareTag("Enemy") && !other.CompareTag("Enemy1")) return;
    DoorRotationLite* door = Door ? Door->GetComponent<DoorRotationLite>() : nullptr;
    if (!door) {
        engine::Log::Error("{}: no door with a DoorRotationLite to swing", Name());
        return;
    }
    if (!door->RotationPending) StartCoroutine(door->Move());
}
