#include "game/player/MyScripts.h"

#include "engine/character/FirstPersonController.h"

void MyScripts::Update() {
    auto* fps = GetComponent<engine::FirstPersonController>();
    if (!fps) return;
    // Written every frame, so the view stops the moment the finger does.
    fps->look.lookAxis = TouchField ? TouchField->TouchDist : engine::Vec2(0, 0);
}
