#pragma once
// What the front-end screens share: the save record's first load in a process, showing and
// hiding scene objects, and the progress bar of a background scene load.
#include "engine/core/GameObject.h"

namespace engine {
class AsyncOperation;
class Slider;
}  // namespace engine

namespace menus {

// Time runs and sound plays again: a screen may be opened from a paused game.
void ResumeTimeAndSound(engine::TimeState& time);
// The first screen of a process to start replaces the live record with a default one and
// loads the save file into it; later screens find the session initialised and keep it.
void LoadSaveOnce();
void SetActive(const engine::Ref<engine::GameObject>& object, bool active);
// The bar shows the load's progress and is full from 0.9 on: the last tenth is the
// scene's activation, which the bar does not wait for.
float LoadBarValue(float progress);
void ShowLoadProgress(const engine::AsyncOperation* load, const engine::Ref<engine::Slider>& bar);

}  // namespace menus
