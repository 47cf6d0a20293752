/*
 * Runs the menu on two pieces of state: the shared save record, from which the sound buttons, the
 * mode label and the Resume button are drawn, and IndexValue, the local drop-down choice. Start
 * has to load the record before it draws anything from it. Changing the drop-down only swaps the
 * description; the choice reaches the record when PlayBtn or ResetValue starts a new run. Both
 * clear the old progress, change the record and finish in StartNewRun.
 */
#include "game/menus/MainMenu.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Links.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "game/ads/AdManager.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/frontend/Counnter.h"
#include "game/menus/GameModes.h"
#include "game/menus/InformationProvider.h"
#include "game/menus/LinkSettings.h"
#include "game/menus/MenuFlow.h"

using menus::SetActive;

namespace {

// What both ways into a new run clear: every preference key and the progress on the
// main door's locks and the car.
void ClearRunProgress() {
    engine::PlayerPrefs::DeleteAll();
    SaveData::Instance.ClearEscapeProgress();
}

// The counter may be absent; the new run then goes ahead with only an error in the log.
void MoveCounterToNow() {
    if (Counnter::instance)
        Counnter::instance->savedate();
    else
        engine::Log::Error("Counnter does not exist !");
}

}  // namespace

MainMenu::MainMenu() : names(menus::ModeNames()) {}

void MainMenu::Start() {
    Korvane::AdManager::ShowBanner(Korvane::BannerAdPosition::TOP);
    menus::ResumeTimeAndSound(Time());
    // On a return to the menu within one process the session is already initialised, so the record
    // in memory is kept and not read again.
    if (!GameManager::Instance().Initialized) InitializeGame();
    InitializeUI();
    PopulateList();
    // ModeSelected set means there is no run to resume: Resume is hidden and PlayBtn starts at
    // once. When it is clear, Resume shows and PlayBtn opens the panel instead.
    SetActive(ResumeButton, !SaveData::Instance.ModeSelected);
    ShowSelectedMode();
    SoundFunction();
}

void MainMenu::InitializeGame() {
    menus::LoadSaveOnce();
    SoundFunction();
}

void MainMenu::InitializeUI() {
    SetActive(HelpScreen, false);
    SetActive(ExitDialogue, false);
}

void MainMenu::PopulateList() {
    if (engine::Dropdown* list = dropDown.Get()) {
        list->options = names;  // replaced, not appended: a scene written by a running game lists them already
        list->UpdateCaption();
    }
    ShowSelectedMode();
    // No drop-down event has come yet, so the description for the initial IndexValue is filled in
    // here; 2 is "Normal", counting from 0.
    ModeDetailFunction();
}

void MainMenu::ShowSelectedMode() {
    if (engine::Text* text = SelectName.Get()) text->text = "Selected Mode is " + SaveData::Instance.Modes;
}

// Brings the listener volume and the two buttons in line with SoundCheck. Whatever changes that
// flag or replaces the record has to call this afterwards, or the sound and the buttons keep their
// former state.
void MainMenu::SoundFunction() {
    const bool on = SaveData::Instance.SoundCheck;
    engine::AudioListener::SetVolume(on ? 1.0f : 0.0f);
    SetActive(SoundMuteButton, on);
    SetActive(SoundPlayButton, !on);
}

void MainMenu::SoundMuteFunction() {
    SaveData::Instance.SoundCheck = false;
    SaveLoad::SaveProgress();
    SoundFunction();
}

void MainMenu::SoundPlayFunction() {
    SaveData::Instance.SoundCheck = true;
    SaveLoad::SaveProgress();
    SoundFunction();
}

void MainMenu::Dropdown_IndexChanged(int index) {
    IndexValue = index;
    ModeDetailFunction();
}

// An index that names no mode leaves the previous description on screen.
void MainMenu::ModeDetailFunction() {
    const char* description = menus::ModeDescription(IndexValue);
    if (!description) return;
    if (engine::Text* text = ModeDetailText.Get()) text->text = description;
}

void MainMenu::PlayBtn() {
    if (SaveData::Instance.ModeSelected) {
        ClearRunProgress();
        SaveData& save = SaveData::Instance;
        // ModeDescription doubles as the range check: a non-null result means IndexValue names a
        // mode, so indexing `names` stays in bounds. Otherwise the record keeps its former mode.
        if (menus::ModeDescription(IndexValue)) {
            save.ModeIndexValue = IndexValue;
            save.Modes = names[static_cast<std::size_t>(IndexValue)];
        }
        save.CarTaskCheck = false;
        save.DoorTaskCheck = false;
        save.HealthIncreaseAd = 1;
        StartNewRun();
    } else {
        SetActive(NewGamePanel, true);
    }
    engine::Log::Info("Mode Value : {}", IndexValue);
}

void MainMenu::ResetValue() {
    ClearRunProgress();
    SaveData& save = SaveData::Instance;
    if (menus::ModeDescription(IndexValue)) save.Modes = names[static_cast<std::size_t>(IndexValue)];
    save.ModeSelected = true;
    save.HealthIncreaseAd = 0;
    StartNewRun();
}

// Callers must have finished changing the record, because it is written to disk here before the
// scene changes.
void MainMenu::StartNewRun() {
    SaveLoad::SaveProgress();
    MoveCounterToNow();
    GetWorld().LoadScene(kFilmScene);
}

void MainMenu::ResumeGame() { GetWorld().LoadScene(ToName(NextScene)); }

// The record in memory goes back to its defaults before the file is deleted and the load runs. The
// label, Resume button and sound are then redrawn, since they still show the old record. The
// session stays initialised, so later screens keep this record.
void MainMenu::ResetSaveData() {
    SaveData::Instance = SaveData();
    SaveLoad::DeleteProgress();
    SaveLoad::LoadProgress();
    ShowSelectedMode();
    SetActive(ResumeButton, !SaveData::Instance.ModeSelected);
    SoundFunction();
}

void MainMenu::Exit() { engine::Application::Quit(); }

void MainMenu::ShowRateUs() {
    engine::Links::Open(LinkSettings::Game().storeAppDetails + engine::Application::Identifier());
}
void MainMenu::MoreFunBtn() { engine::Links::Open(LinkSettings::Game().moreGames); }
void MainMenu::PrivicyPolicy() { engine::Links::Open(LinkSettings::Game().privacyPolicy); }
void MainMenu::FaceBookFunction() { engine::Links::Open(LinkSettings::Game().social); }

void MainMenu::Reflect(engine::TypeBuilder<MainMenu>& t) {
    t.Field("SoundPlayButton", &MainMenu::SoundPlayButton)
        .Field("SoundMuteButton", &MainMenu::SoundMuteButton)
        .Field("NextScene", &MainMenu::NextScene)
        .Field("HelpScreen", &MainMenu::HelpScreen)
        .Field("ExitDialogue", &MainMenu::ExitDialogue)
        .Field("NewGamePanel", &MainMenu::NewGamePanel)
        .Field("ResumeButton", &MainMenu::ResumeButton)
        .Field("dropDown", &MainMenu::dropDown)
        .Field("SelectName", &MainMenu::SelectName)
        .Field("ModeDetailText", &MainMenu::ModeDetailText);
    t.Finds(engine::Lookup::Of<Counnter>());  // a new run moves the elapsed-time clock's moment
    t.Operation("Dropdown_IndexChanged", &MainMenu::Dropdown_IndexChanged)
        .Operation("PlayBtn", &MainMenu::PlayBtn)
        .Operation("ResetValue", &MainMenu::ResetValue)
        .Operation("ResumeGame", &MainMenu::ResumeGame)
        .Operation("ShowRateUs", &MainMenu::ShowRateUs)
        .Operation("MoreFunBtn", &MainMenu::MoreFunBtn)
        .Operation("PrivicyPolicy", &MainMenu::PrivicyPolicy)
        .Operation("FaceBookFunction", &MainMenu::FaceBookFunction)
        .Operation("Exit", &MainMenu::Exit)
        .Operation("ResetSaveData", &MainMenu::ResetSaveData)
        .Operation("SoundMuteFunction", &MainMenu::SoundMuteFunction)
        .Operation("SoundPlayFunction", &MainMenu::SoundPlayFunction);
}
