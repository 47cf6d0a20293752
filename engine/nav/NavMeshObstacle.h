#pragma once
// Marks its object and everything under it as an obstacle the game takes away (a fan whose
// blades stop, a door that opens): its colliders and meshes still block bodies, but the
// navigation mesh is built as if they were not there, so paths run through where they stand.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace engine {

class NavMeshObstacle : public Component {
public:
    static void Reflect(TypeBuilder<NavMeshObstacle>&) {}
};

}  // namespace engine
