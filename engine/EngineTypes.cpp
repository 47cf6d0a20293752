#include "engine/EngineTypes.h"

#include "engine/anim/Animator.h"
#include "engine/character/FirstPersonController.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Reflect.h"
#include "engine/services/ads/AdScreens.h"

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
    Registry::Get().Register<FirstPersonController>("FirstPersonController");
    RegisterRenderTypes();
}

}  // namespace engine
