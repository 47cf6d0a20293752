/*
 * Helpers that the front-end screens call from Start and Update. Empty references and a null load
 * are skipped, so callers need not test them first.
 */
#include "game/menus/MenuFlow.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Controls.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"

namespace menus {

void ResumeTimeAndSound(engine::TimeState& time) {
    time.SetTimeScale(1);
    engine::AudioListener::SetPaused(false);
}

void LoadSaveOnce() {
    GameManager& session = GameManager::Instance();
    if (session.Initialized) return;
    // The reset has to come before the load, or it would wipe the values just read.
    SaveData::Instance = SaveData();
    SaveLoad::LoadProgress();
    session.Initialized = true;
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.Get()) o->SetActive(active);
}

float LoadBarValue(float progress) { return progress >= 0.9f ? 1.0f : progress; }

void ShowLoadProgress(const engine::AsyncOperation* load, const engine::Ref<engine::Slider>& bar) {
    // Until a load starts, the bar keeps the value it was given.
    if (!load) return;
    if (engine::Slider* slider = bar.Get()) slider->SetValue(LoadBarValue(load->Progress()));
}

}  // namespace menus
