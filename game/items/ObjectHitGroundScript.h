#pragma once
// The landing noise of a loose object. Its trigger volume, a little larger than the object,
// touching a collider tagged "Floor" plays the landing sound and calls the enemies to the
// object; an enemy ("Enemy" or "Enemy1") reaching the object lowers the noise and sends the
// enemy the scene finds first back to its patrol. Every touch counts: a bounce is a new noise.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

class ObjectHitGroundScript : public engine::Component {
public:
    engine::Ref<engine::AudioSource> Sound;  // the object hitting the floor

    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<ObjectHitGroundScript>& t) {
        t.Field("Sound", &ObjectHitGroundScript::Sound);
    }
};
