/*
 * Holds one process-wide clip source in a function-local static, built on first use, empty until
 * set.
 */
#include "engine/anim/ModelClips.h"

namespace engine {

namespace {
ModelClipSource& Source() {
    static ModelClipSource source;
    return source;
}
}  // namespace

void SetModelClipSource(ModelClipSource source) { Source() = std::move(source); }
const ModelClipSource& GetModelClipSource() { return Source(); }

}  // namespace engine
