#include "game/player/MyScripts.h"

#include "engine/character/FirstPersonController.h"

void MyScripts::Update() {
    auto* fps = GetComponent<engine::FirstPersonController>();
    if (!fps) return;
    FixedTouchField* field = TouchField.Get();
    if (field) field->UpdateTouch();  // this frame's drag even if the field updates after us
    // Written every frame, so the view stops the moment the finger does.
    fps->look.lookAxis = field ? field->TouchDist : engine::Vec2(0, 0);
}
