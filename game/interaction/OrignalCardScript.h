#pragma once
// The card slot of the card lock. The card-insertion animation calls its two hooks; the
// probe and the pick-up take the slot's animator from the object that carries it.
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

class OrignalCardScript : public engine::Component {
public:
    engine::Ref<engine::Animator> CardAnim;          // the insertion animation; boolean "CardMove"
    engine::Ref<engine::AudioSource> CardAudioSource;  // the reader's sound

    void CardAnimFunctionTrue();
    void CardAnimFunctionFalse();

    static void Reflect(engine::TypeBuilder<OrignalCardScript>& t) {
        t.Field("CardAnim", &OrignalCardScript::CardAnim)
            .Field("CardAudioSource", &OrignalCardScript::CardAudioSource);
        t.Operation("CardAnimFunctionTrue", &OrignalCardScript::CardAnimFunctionTrue)
            .Operation("CardAnimFunctionFalse", &OrignalCardScript::CardAnimFunctionFalse);
    }
};
