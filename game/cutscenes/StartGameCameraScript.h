#pragma once
// The intro camera at the start of a scene: 11 s after it starts it hands the view over to
// the player and the on-screen controls, which stay inactive until then, and goes away.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"

class StartGameCameraScript : public engine::Component {
public:
    engine::Ref<engine::GameObject> Camera;  // the intro camera
    engine::Ref<engine::GameObject> Player;
    engine::Ref<engine::GameObject> Canvas;  // the on-screen controls and panels

    void Start() override;
    void GameStartFunction();

    static void Reflect(engine::TypeBuilder<StartGameCameraScript>& t);
};
