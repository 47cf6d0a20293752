#pragma once
// Fades its image in from clear to its own colour's opacity each time it is shown (the
// escape's fade to black). It counts real time: a level won during the fade sets the time
// scale to 0, and the screen must still go dark.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Graphics.h"

class ScreenFade : public engine::Component {
public:
    float Seconds = 1.0f;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<ScreenFade>& t) { t.Field("Seconds", &ScreenFade::Seconds); }

private:
    void Apply();

    float targetAlpha_ = 1;
    float elapsed_ = 0;
};
