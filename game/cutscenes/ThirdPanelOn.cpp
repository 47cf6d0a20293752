/*
 * Replaces its own object with ThirdPanel through one delayed call, whose text has to match the
 * method's name.
 */
#include "game/cutscenes/ThirdPanelOn.h"

#include "game/cutscenes/CutsceneSupport.h"

void ThirdPanelOn::Start() { Invoke("On", 5.0f); }

void ThirdPanelOn::On() {
    cutscenes::SetActive(ThirdPanel, true);
    // Comes last, since it switches off the object this component sits on.
    GetGameObject().SetActive(false);
}

void ThirdPanelOn::Reflect(engine::TypeBuilder<ThirdPanelOn>& t) {
    t.Field("ThirdPanel", &ThirdPanelOn::ThirdPanel);
    t.Operation("On", &ThirdPanelOn::On);
}
