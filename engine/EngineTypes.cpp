#include "engine/EngineTypes.h"

#include "engine/anim/Animator.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/services/ads/AdScreens.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Reflect.h"

namespace engine {

void RegisterUiTypes();
void RegisterAudioTypes();
void RegisterPhysicsTypes();

void RegisterEngineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry::Get().Register<Animator>("Animator");
    Registry::Get().Register<NavMeshAgent>("NavMeshAgent");
    RegisterUiTypes();
    RegisterAudioTypes();
    ads::RegisterAdTypes();
    RegisterPhysicsTypes();
    RegisterRenderTypes();
}

}  // namespace engine
