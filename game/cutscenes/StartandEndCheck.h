#pragma once
// The cut-scene scene's start check: with no run in progress it shows the opening film and
// its skip button; after an escape it shows the ending, by car or on foot as the save
// record says.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"

class StartandEndCheck : public engine::Component {
public:
    engine::Ref<engine::GameObject> StartThings;  // the opening's shots
    engine::Ref<engine::GameObject> EndThings;    // what both endings share
    engine::Ref<engine::GameObject> EndCamera;
    engine::Ref<engine::GameObject> StartDoor;    // the front door as the opening uses it
    engine::Ref<engine::GameObject> EndDoor;      // and as the endings leave it
    engine::Ref<engine::GameObject> CarENDGame;   // the car ending
    engine::Ref<engine::GameObject> PlayerEndGame;  // the on-foot ending
    engine::Ref<engine::GameObject> SkipButton;

    void Start() override;
    // The skip button: marks the run as begun, saves, and opens that build index.
    void NagivateTo(int Scene);
    void SoundFunction();

    static void Reflect(engine::TypeBuilder<StartandEndCheck>& t);
};
