/*
 * Swaps the intro camera for the player and canvas in one delayed call, then removes its own
 * object.
 */
#include "game/cutscenes/StartGameCameraScript.h"

#include "engine/core/World.h"
#include "game/cutscenes/CutsceneSupport.h"

// The method is named by text, so renaming it means changing this string and the one in Reflect.
void StartGameCameraScript::Start() { Invoke("GameStartFunction", 11.0f); }

void StartGameCameraScript::GameStartFunction() {
    cutscenes::SetActive(Player, true);
    cutscenes::SetActive(Canvas, true);
    cutscenes::SetActive(Camera, false);
    GetWorld().Destroy(&GetGameObject());
}

void StartGameCameraScript::Reflect(engine::TypeBuilder<StartGameCameraScript>& t) {
    t.Field("Camera", &StartGameCameraScript::Camera)
        .Field("Player", &StartGameCameraScript::Player)
        .Field("Canvas", &StartGameCameraScript::Canvas);
    t.Operation("GameStartFunction", &StartGameCameraScript::GameStartFunction);
}
