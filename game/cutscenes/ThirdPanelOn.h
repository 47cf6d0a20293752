#pragma once
// A panel that comes up 5 s after the scene starts, in place of the object holding this.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"

class ThirdPanelOn : public engine::Component {
public:
    engine::Ref<engine::GameObject> ThirdPanel;

    void Start() override;
    void On();

    static void Reflect(engine::TypeBuilder<ThirdPanelOn>& t);
};
