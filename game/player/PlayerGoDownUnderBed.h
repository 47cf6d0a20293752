#pragma once
// Marks the spots under beds; hiding there needs no code of its own.
#include "engine/core/GameObject.h"

class PlayerGoDownUnderBed : public engine::Component {
public:
    void Start() override {}
    void Update() override {}

private:
    engine::Ref<engine::GameObject> TempPostion;  // kept from the original set-up, never used
};
