/*
 * Decides which level buttons can be pressed and carries the chosen level into a background load.
 * Start fetches the save record before LevelsInit reads its Level. PlayLevel fills the session and
 * LevelStart sets async, which from then on both blocks further starts and feeds the progress bar
 * in Update.
 */
#include "game/menus/LevelSelection.h"

#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/menus/MenuFlow.h"

#include <algorithm>

void LevelSelection::Start() {
    menus::ResumeTimeAndSound(Time());
    if (engine::Slider* bar = FillBar.Get()) bar->SetValue(0);
    menus::SetActive(LoadingScreen, false);
    menus::LoadSaveOnce();
    LevelsInit();
}

void LevelSelection::Update() { menus::ShowLoadProgress(async.get(), FillBar); }

// `open` is how many buttons, counted from the first, can be pressed. With Locked set, Level 3 and
// PlayableLevels 6 it is 3, so buttons 0 to 2 work; Level 9 gives 6. Without Locked it is 6
// whatever the record says.
void LevelSelection::LevelsInit() {
    const int open = Locked ? std::min(SaveData::Instance.Level, PlayableLevels) : PlayableLevels;
    for (std::size_t i = 0; i < LevelButtons.size(); ++i)
        if (engine::Button* button = LevelButtons[i].Get()) button->interactable = static_cast<int>(i) < open;
}

void LevelSelection::PlayLevel(int level) {
    // One load at a time: a second press while the first loads would start another.
    if (async) return;
    GameManager& session = GameManager::Instance();
    session.CurrentLevel = level;
    session.SessionStatus = 1;
    menus::SetActive(LoadingScreen, true);
    LevelStart();
}

void LevelSelection::LevelStart() {
    async = GetWorld().LoadSceneAsync(ToName(NextScene));
    menus::SetActive(LoadingScreen, true);
}

void LevelSelection::BackBtn() { GetWorld().LoadScene(ToName(PreviousScene)); }

void LevelSelection::Reflect(engine::TypeBuilder<LevelSelection>& t) {
    t.Field("PreviousScene", &LevelSelection::PreviousScene)
        .Field("NextScene", &LevelSelection::NextScene)
        .Field("Locked", &LevelSelection::Locked)
        .Field("PlayableLevels", &LevelSelection::PlayableLevels)
        .Field("LoadingScreen", &LevelSelection::LoadingScreen)
        .Field("FillBar", &LevelSelection::FillBar)
        .Field("LevelButtons", &LevelSelection::LevelButtons);
    t.Operation("PlayLevel", &LevelSelection::PlayLevel).Operation("BackBtn", &LevelSelection::BackBtn);
}
