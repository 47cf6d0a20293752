#pragma once
// The ending camera: its clip calls EndGamePanel when the film is over.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"

class EndCameraScript : public engine::Component {
public:
    engine::Ref<engine::GameObject> EndPanel;

    void EndGamePanel();

    static void Reflect(engine::TypeBuilder<EndCameraScript>& t);
};
