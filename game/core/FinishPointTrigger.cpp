/*
 * Reports one completed objective to the session when the player enters, with reached_ set first
 * to block repeats.
 */
#include "game/core/FinishPointTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/core/GameManager.h"

void FinishPointTrigger::OnTriggerEnter(engine::Collider& other) {
    if (reached_ || !other.GetGameObject().CompareTag("Player")) return;
    reached_ = true;
    GameManager::Instance().TaskComplete();
}
