#pragma once
// The gameplay scene's level controller, on the object tagged "GameController".
//
// At start it builds the chosen level out of the scene's level entries, places the items
// and characters, picks the active character and its controls, switches the enemies on by
// mode and starts the level clock. While the level runs it reacts to every completed
// objective and to a loss, decides the outcome, reports the reward, raises the unlocked
// level and shows the outcome dialog, freezing the game behind it.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "game/core/LevelControl.h"
#include "game/core/LevelRecords.h"

#include <string>
#include <vector>

class GameController : public engine::Component, public LevelControl {
public:
    engine::Ref<engine::GameObject> Hagwen;
    engine::Ref<engine::GameObject> GrandPa;
    Scenes PreviousScene = Scenes::MainMenu;
    Scenes NextScene = Scenes::GamePlay;
    std::vector<Player_Attributes> Players;
    Game_Dialogues Game_Elements;
    SFX_Objects SFX_Elements;
    int PlayableLevels = 6;
    std::vector<Level_Data> Levels;
    bool ReasonBased = false;
    std::vector<GameOver> States;
    float GameWinDelay = 0;
    float GameLooseDelay = 0;
    bool TimerPaused = false;
    float LevelTime = 0;

    void Start() override;

    // Start-up steps.
    void InitializeGame();
    void InitializeLevel();
    void InitializeAudio(engine::GameObject* obj, const std::string& name);
    void SpawnPlayers();
    void ActivateLevel();
    void ActivateFinishPoint();
    void ShowInstruction();
    void SetPlayerPosition(engine::GameObject* Player, engine::GameObject* Position);
    void SwitchPlayer(int PlayerIndex, bool isActive) override;
    void SwitchControls();
    void ActivatePlayer(int PlayerIndex);
    void DeactivatePlayer(int PlayerIndex, bool isActive);
    void SoundFunction();

    // The running level.
    void GameTimer();
    void OnLevelCheck(int reasonIndex) override;
    void SetGameOverReason(int reasonIndex);
    engine::Routine OnLevelStatus();
    void UpdateLevel();
    void GiveRewards();
    int CalculateRewardAmount(int index);

    void SetTimerPaused(bool paused) override { TimerPaused = paused; }

    // The pause menu's and the outcome dialogs' buttons (GameMenu.cpp).
    void PauseGame();
    void ResumeGame();
    void RetryLevel();
    void NextLevel();
    void MainMenu();
    void ResetValueFunction();
    // Pauses left before the pause button itself shows an interstitial; one count for the
    // whole process, so it survives a retry.
    static int AdsCounter2;

    // The entry of the level being played; nullptr when currentLevel names no entry.
    const Level_Data* CurrentLevelData() const;

    static void Reflect(engine::TypeBuilder<GameController>& t);

private:
    // What the level came to; once decided, a later check cannot turn it into the other.
    enum class Outcome { None, Won, Lost };

    void PlayOutcome(const engine::ClipRef& clip);
    // Shows an outcome dialog, closing the tutorial messages it would cover.
    void ShowOutcome(const engine::Ref<engine::GameObject>& dialog);

    engine::Ref<engine::GameObject> PlayerMain;
    engine::Ref<engine::GameObject> AudioSource_Parent;
    engine::Ref<engine::GameObject> FX_AudioSource;
    int currentLevel = 1;
    int currentPlayer = 1;
    int FinishCount = 0;
    bool isTimerEnabled = false;
    int minutes = 0;
    int seconds = 0;
    int reward = 0;
    float TimePerct = 0;
    Outcome outcome_ = Outcome::None;
};
