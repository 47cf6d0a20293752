#pragma once
// Sets a flag of an animator when its object is shown: the well's bucket comes up the shaft
// once the handle is fitted (the lock button shows this object as the bucket).
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

#include <string>

class RaiseOnShow : public engine::Component {
public:
    engine::Ref<engine::Animator> Animator;
    std::string Parameter = "Raise";

    void OnEnable() override {
        if (engine::Animator* a = Animator.Get()) a->SetBool(Parameter, true);
    }

    static void Reflect(engine::TypeBuilder<RaiseOnShow>& t) {
        t.Field("Animator", &RaiseOnShow::Animator).Field("Parameter", &RaiseOnShow::Parameter);
    }
};
