#pragma once
// The patrolling enemy's controller. The noise flag is one value for the whole process:
// every enemy of every scene reads the same flag, and it outlives scene loads until an
// enemy starts in the next gameplay scene and clears it.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

class EnemyScript : public engine::Component {
public:
    // A noise is pending; its source is PlayerHealthScript::TempGameObject.
    static inline bool ObjectHitonGroundCheck = false;

    // Back to the patrol: a noisy object calls it when an enemy has reached it.
    void ResetPatrollingFunction() {}

    static void Reflect(engine::TypeBuilder<EnemyScript>&) {}
};
