/*
 * Both calls go through one lookup by component type and operation name, so a null object, a
 * missing component or an unregistered operation leaves the call without effect.
 */
#include "game/interaction/WaterParticles.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"

namespace WaterParticles {

namespace {
void Call(engine::GameObject* water, const char* operation) {
    if (!water) return;
    engine::Component* effect = water->GetComponent(ComponentType);
    if (effect && effect->Type() && effect->Type()->FindOperation(operation)) effect->Type()->Call(*effect, operation);
}
}  // namespace

void Play(engine::GameObject* water) { Call(water, "Play"); }
void Stop(engine::GameObject* water) { Call(water, "Stop"); }

}  // namespace WaterParticles
