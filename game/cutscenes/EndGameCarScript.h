#pragma once
// The car ending's car: it waits half a second, then drives a fixed step a frame along its
// own axes; at the "EndGame" volume its animator takes the end pose while it drives on.
// The end panel's buttons leave the film through NavigateTo.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

class EndGameCarScript : public engine::Component {
public:
    float x = 0, y = 0, z = 0;  // units per frame along the car's own axes, not scaled by time
    engine::Ref<engine::Animator> EndGameAnimation;  // "Move", "EndGame"

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    // Ends the run (ModeSelected true), saves, and opens that build index.
    void NavigateTo(int scene);

    engine::Routine TimeDelay();

    static void Reflect(engine::TypeBuilder<EndGameCarScript>& t);

private:
    bool check = false;  // moving
};
