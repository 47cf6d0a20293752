/*
 * Puts Animator in the shared Registry and runs the UI, audio and render registration functions,
 * once however often it is called.
 */
#include "engine/scene/Builtins.h"

#include "engine/anim/Animator.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Reflect.h"

namespace engine {

void RegisterUiTypes();
void RegisterAudioTypes();

void RegisterEngineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry::Get().Register<Animator>("Animator");
    RegisterUiTypes();
    RegisterAudioTypes();
    RegisterRenderTypes();
}

}  // namespace engine
