/*
 * Shows one character at a time and starts a background load with the one on show. Previous and
 * Next move `current` within the list, and GetPlayerInfo then redraws everything that depends on
 * it. Start loads the save record first, because the lock is worked out from its Level. Once
 * LevelStart has set async, PlayLevel ignores further presses and Update moves the progress bar.
 */
#include "game/menus/PlayerSelection.h"

#include "engine/math/Math.h"
#include "engine/platform/Log.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/menus/MenuFlow.h"

namespace {
// Turns a 0 to 100 attribute into a fill amount: 75 gives 0.75 and 130 is held at 1. The divisor
// is a float because integer division would give 0 for anything below 100.
void Fill(const engine::Ref<engine::Image>& bar, int value) {
    if (engine::Image* image = bar.Get()) image->SetFillAmount(engine::Math::Clamp(value, 0, 100) / 100.0f);
}
}  // namespace

void PlayerSelection::Start() {
    menus::ResumeTimeAndSound(Time());
    if (engine::Slider* bar = Selection_UI.FillBar.Get()) bar->SetValue(0);
    menus::SetActive(Selection_UI.LoadingScreen, false);
    menus::LoadSaveOnce();
    current = 0;
    GetPlayerInfo();
}

void PlayerSelection::Update() { menus::ShowLoadProgress(async.get(), Selection_UI.FillBar); }

void PlayerSelection::GetPlayerInfo() {
    if (Players.empty()) {
        engine::Log::Error("No players have been assigned in the inspector !");
        return;
    }
    const int count = static_cast<int>(Players.size());
    // One pass shows the current character and hides the others, so it does not matter which were
    // active in the scene.
    for (int i = 0; i < count; ++i) menus::SetActive(Players[static_cast<std::size_t>(i)].PlayerObject, i == current);
    PlayerAttributes& shown = Players[static_cast<std::size_t>(current)];
    Fill(Selection_UI.Speed_Bar, shown.Speed);
    Fill(Selection_UI.Handling_Bar, shown.Handling);
    Fill(Selection_UI.Acceleration_Bar, shown.Acceleration);
    // The stored flag is overwritten on each showing, so a value set in the scene does not count.
    // With LevelRequired 3, Level 2 is locked and Level 3 is open.
    shown.Locked = SaveData::Instance.Level < shown.LevelRequired;
    if (engine::Text* info = Selection_UI.InfoText.Get()) info->text = shown.Locked ? shown.Info : "";
    if (engine::Button* play = Selection_UI.PlayBtn.Get()) play->interactable = !shown.Locked;
    menus::SetActive(Selection_UI.PrevBtn, current > 0);
    menus::SetActive(Selection_UI.NextBtn, current < count - 1);
}

// The buttons at the ends are hidden; a key or a script pressing them anyway must not walk
// off the list.
void PlayerSelection::Previous() {
    if (current <= 0) return;
    current -= 1;
    GetPlayerInfo();
}

void PlayerSelection::Next() {
    if (current >= static_cast<int>(Players.size()) - 1) return;
    current += 1;
    GetPlayerInfo();
}

void PlayerSelection::PlayLevel() {
    if (async) return;  // one load at a time
    GameManager& session = GameManager::Instance();
    session.SessionStatus = 1;
    // Characters are numbered from 1 in the session, so index 0 is stored as 1.
    session.CurrentPlayer = current + 1;
    LevelStart();
}

void PlayerSelection::LevelStart() {
    async = GetWorld().LoadSceneAsync(ToName(NextScene));
    menus::SetActive(Selection_UI.LoadingScreen, true);
}

void PlayerSelection::BackBtn() { GetWorld().LoadScene(ToName(PreviousScene)); }

void PlayerSelection::Reflect(engine::TypeBuilder<PlayerSelection>& t) {
    t.Field("PreviousScene", &PlayerSelection::PreviousScene)
        .Field("NextScene", &PlayerSelection::NextScene)
        .Field("Selection_UI", &PlayerSelection::Selection_UI)
        .Field("Players", &PlayerSelection::Players);
    t.Operation("Previous", &PlayerSelection::Previous)
        .Operation("Next", &PlayerSelection::Next)
        .Operation("PlayLevel", &PlayerSelection::PlayLevel)
        .Operation("BackBtn", &PlayerSelection::BackBtn);
}
