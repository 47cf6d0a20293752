#pragma once
// The main menu: the mode choice with its descriptions, the sound switch, a new run (Play,
// or the confirmation panel while a run is in progress), Resume, help, the way out, the
// links to the store and the maker's pages, and the banner at the top.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "game/core/LevelRecords.h"

#include <string>
#include <vector>

class MainMenu : public engine::Component {
public:
    engine::Ref<engine::GameObject> SoundPlayButton;  // unmute; shown while muted
    engine::Ref<engine::GameObject> SoundMuteButton;  // shown while sound is on
    Scenes NextScene = Scenes::LevelSelection;        // the Resume button's scene
    engine::Ref<engine::GameObject> HelpScreen;
    engine::Ref<engine::GameObject> ExitDialogue;
    engine::Ref<engine::GameObject> NewGamePanel;  // asks before a new run replaces the one in progress
    engine::Ref<engine::GameObject> ResumeButton;  // shown only while a run is in progress
    engine::Ref<engine::Dropdown> dropDown;
    engine::Ref<engine::Text> SelectName;
    engine::Ref<engine::Text> ModeDetailText;

    MainMenu();
    void Start() override;

    void Dropdown_IndexChanged(int index);
    void PlayBtn();
    void ResetValue();
    void ResumeGame();
    void ShowRateUs();
    void MoreFunBtn();
    void PrivicyPolicy();
    void FaceBookFunction();
    void Exit();
    void ResetSaveData();
    void SoundMuteFunction();
    void SoundPlayFunction();

    void InitializeGame();
    void InitializeUI();
    void PopulateList();
    void SoundFunction();
    void ModeDetailFunction();

    // The scene the cut-scenes live in; a new run opens it and it plays the opening.
    static constexpr const char* kFilmScene = "modeling_house 2";

    static void Reflect(engine::TypeBuilder<MainMenu>& t);

private:
    void ShowSelectedMode();
    void StartNewRun();

    std::vector<std::string> names;
    int IndexValue = 2;  // the mode highlighted in the drop-down
};
