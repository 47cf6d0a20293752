/*
 * Registers the engine's component types under the names they are looked up by, some directly and
 * some through the register function of their module. It then connects the model reader to scene
 * placement and to the animators' clip lookup. A static flag lets the whole set-up run once.
 */
#include "engine/EngineTypes.h"

#include "engine/anim/Animator.h"
#include "engine/anim/ModelClips.h"
#include "engine/anim/Tween.h"
#include "engine/assets/Model.h"
#include "engine/character/FirstPersonController.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/import/ModelPlacement.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/Carrier.h"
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
    // Set before the work, so a nested call returns at once.
    done = true;
    Registry::Get().Register<Animator>("Animator");
    Registry::Get().Register<NavMeshAgent>("NavMeshAgent");
    Registry::Get().Register<NavMeshObstacle>("NavMeshObstacle");
    RegisterUiTypes();
    RegisterAudioTypes();
    ads::RegisterAdTypes();
    RegisterPhysicsTypes();
    Registry::Get().Register<FirstPersonController>("FirstPersonController");
    RegisterRenderTypes();
    Registry::Get().Register<ParticleSystem>("ParticleSystem");
    Registry::Get().Register<Tween>("Tween");
    Registry::Get().Register<Carrier>("Carrier");
    // Scenes place models, and animators play their clips, through the model reader.
    ModelPlacement::Install();
    // The finder holds the model by shared pointer, which keeps it loaded as long as the finder
    // lives. A model that fails to load gives an empty finder.
    SetModelClipSource([](const std::string& name) -> ModelClipFinder {
        std::shared_ptr<const Model> model = Model::Load(name);
        if (!model) return {};
        return [model](const std::string& clip) { return model->FindAnimation(clip); };
    });
}

}  // namespace engine
