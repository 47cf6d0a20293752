#pragma once
// A fixed jaw trap of the house: the player's body stepping into its trigger volume snaps
// it shut with a clang and starts the same caught sequence as an enemy's blow. Every
// entry does all of it again.
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Reflect.h"

class TrapScript : public engine::Component {
public:
    engine::Ref<engine::Animator> Anim;     // boolean "Trap" closes the jaws
    engine::Ref<engine::AudioSource> Audio;  // the snap

    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<TrapScript>& t);
};
