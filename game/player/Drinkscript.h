#pragma once
// The drinking hands' companion: the drinking animation raises "Drink" and, as the drink
// goes down, plays the sound and lowers it again (animation events call both by name).
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Reflect.h"

class Drinkscript : public engine::Component {
public:
    engine::Ref<engine::Animator> DrinkAnim;  // boolean "Drink"
    engine::Ref<engine::AudioSource> DrinkSound;

    void DrinkAnimationTrue();
    void DrinkFunction();

    static void Reflect(engine::TypeBuilder<Drinkscript>& t) {
        t.Field("DrinkAnim", &Drinkscript::DrinkAnim).Field("DrinkSound", &Drinkscript::DrinkSound);
        t.Operation("DrinkAnimationTrue", &Drinkscript::DrinkAnimationTrue)
            .Operation("DrinkFunction", &Drinkscript::DrinkFunction);
    }
};
