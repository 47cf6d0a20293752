/*
 * Holds one process-wide function pointer, null until SetModelPlacer installs a placer; a later
 * call replaces it.
 */
#include "engine/scene/ModelPlacer.h"

namespace engine {

namespace {
ModelPlacer& Placer() {
    static ModelPlacer placer = nullptr;
    return placer;
}
}  // namespace

void SetModelPlacer(ModelPlacer placer) { Placer() = placer; }
ModelPlacer GetModelPlacer() { return Placer(); }

}  // namespace engine
