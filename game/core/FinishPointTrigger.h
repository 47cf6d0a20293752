#pragma once
// A level's finish point: the player's body walking into its trigger volume completes the
// objective it stands for. The level controller shows one finish point at a time (the
// current objective's) and hides it when the objective is done, so only the active one can
// complete anything, and each showing completes once however often he walks through it.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

class FinishPointTrigger : public engine::Component {
public:
    void OnEnable() override { reached_ = false; }
    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<FinishPointTrigger>&) {}

private:
    bool reached_ = false;
};
