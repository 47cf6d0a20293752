#pragma once
// Feeds the touch field's drag into the first-person controller's look, every frame.
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "game/player/FixedTouchField.h"

class MyScripts : public engine::Component {
public:
    engine::Ref<FixedTouchField> TouchField;

    void Update() override;

    static void Reflect(engine::TypeBuilder<MyScripts>& t) { t.Field("TouchField", &MyScripts::TouchField); }
};
