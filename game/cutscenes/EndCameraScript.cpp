/*
 * Shows the end panel when EndGamePanel is called; with EndPanel left empty the call does nothing.
 */
#include "game/cutscenes/EndCameraScript.h"

#include "game/cutscenes/CutsceneSupport.h"

void EndCameraScript::EndGamePanel() { cutscenes::SetActive(EndPanel, true); }

void EndCameraScript::Reflect(engine::TypeBuilder<EndCameraScript>& t) {
    t.Field("EndPanel", &EndCameraScript::EndPanel);
    t.Operation("EndGamePanel", &EndCameraScript::EndGamePanel);
}
