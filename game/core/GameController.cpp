/*
 * Runs one level from scene start to its win or loss dialog. Start takes the chosen level and
 * player from the session, then sets up in a fixed order: hide dialogs and characters, place the
 * player, remove the other levels, show the first finish point, start the clock. From then on
 * OnLevelCheck reads the session's Objectives and GameStatus to choose between the next finish
 * point and an ending, which OnLevelStatus plays out. These steps share currentLevel, FinishCount
 * and LevelTime, and take their data from the lists filled in the inspector.
 */
#include "game/core/GameController.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"
#include "game/core/GameManager.h"
#include "game/core/LevelPlaces.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/frontend/Counnter.h"
#include "game/frontend/GameTutorial.h"

#include <fmt/format.h>

#include <algorithm>

using engine::GameObject;
namespace Log = engine::Log;

namespace {

// A reference left unset is skipped, so callers need no check of their own for optional objects.
void SetActive(const engine::Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.Get()) o->SetActive(active);
}

// The three settings change together: with alpha alone, a hidden group would still take touches.
// The object itself stays active.
void ShowControls(const engine::Ref<engine::CanvasGroup>& controls, bool shown) {
    if (engine::CanvasGroup* group = controls.Get()) {
        group->alpha = shown ? 1.0f : 0.0f;
        group->interactable = shown;
        group->blocksRaycasts = shown;
    }
}

// Compared with the session's GameStatus, so the spelling has to match what the session stores on
// a loss.
constexpr const char* kLost = "Loose";

}  // namespace

// currentLevel counts from 1 and Levels from 0: with 4 levels, 3 gives Levels[2], while 0 and 5
// give null. The pointer leads into Levels, so it holds only as long as that vector is not
// resized.
const Level_Data* GameController::CurrentLevelData() const {
    if (currentLevel < 1 || currentLevel > static_cast<int>(Levels.size())) return nullptr;
    return &Levels[static_cast<std::size_t>(currentLevel - 1)];
}

void GameController::Start() {
    // The session, the tutorial and the clock reach this controller by its tag.
    if (!CompareTag("GameController"))
        Log::Error("GameController on '{}' is not on the object tagged \"GameController\" !", Name());
    // A scene written from a running game (a dump) carries the working state; start afresh.
    PlayerMain = nullptr;
    // The number of finish points shown so far, which is also the index of the next one. A value
    // left over from a dump would skip objectives.
    FinishCount = 0;
    reward = 0;
    TimePerct = 0;
    outcome_ = Outcome::None;

    GameManager& session = GameManager::Instance();
    session.Register(*this);  // the session's calls reach this level's world from now on
    session.GameStatus.clear();
    Time().SetTimeScale(1);
    engine::AudioListener::SetPaused(false);

    currentLevel = session.CurrentLevel;
    // Still the session's number, counted from 1. SwitchPlayer replaces it with an index counted
    // from 0.
    currentPlayer = session.CurrentPlayer;

    const Level_Data* level = CurrentLevelData();
    if (!level)
        Log::Error("Level->{} has not been defined in the inspector ! ({} levels defined)", currentLevel, Levels.size());
    isTimerEnabled = level && level->isTimeBased;
    // A clock of 0 s would count past zero and never end the level.
    if (isTimerEnabled && level->TimeLimit() <= 0) {
        Log::Error("Level->{} is time based but its time limit is {} s in the inspector !", currentLevel,
                   level->TimeLimit());
        isTimerEnabled = false;
    }
    SetActive(Game_Elements.Timer, isTimerEnabled);

    // The save has to be loaded before the mode and the sound setting are read from it further
    // down.
    if (!session.Initialized) InitializeGame();
    InitializeLevel();
    InitializeAudio(nullptr, "FX_AudioSource");
    // InitializeAudio hands nothing back, so the source it made is looked up by name.
    FX_AudioSource = GetWorld().Find("FX_AudioSource");
    SpawnPlayers();
    // Must come before the clock starts: GameTimer counts down the LevelTime and tests the
    // Objectives count that are set here.
    ActivateLevel();
    if (level && !level->Objectives.empty()) ActivateFinishPoint();
    if (isTimerEnabled) {
        // The first tick runs at once, so the display is filled without a second's wait. It
        // already takes one second off: a limit of 90 s first shows 01:29.
        GameTimer();
        InvokeRepeating("GameTimer", [this] { GameTimer(); }, 1.0f, 1.0f);
    }

    // Practice has neither character, Easy and Normal have Hagwen alone, and Hard has both. With
    // any other mode string they stay as the scene has them.
    const std::string& mode = SaveData::Instance.Modes;
    if (mode == "Practice") {
        SetActive(Hagwen, false);
        SetActive(GrandPa, false);
    } else if (mode == "Easy" || mode == "Normal") {
        SetActive(Hagwen, true);
        SetActive(GrandPa, false);
    } else if (mode == "Hard") {
        SetActive(Hagwen, true);
        SetActive(GrandPa, true);
    }

    SoundFunction();
}

// Start calls this while the session is not yet Initialized. Loading begins from a fresh SaveData,
// so values held in memory before do not linger. ModeSelected is cleared after the load, which
// could otherwise bring back the true that EnterKeyFunction saves, and is written out straight
// away.
void GameController::InitializeGame() {
    SaveData::Instance = SaveData();
    SaveLoad::LoadProgress();
    GameManager::Instance().Initialized = true;
    SaveData::Instance.ModeSelected = false;
    SaveLoad::SaveProgress();
    SoundFunction();
}

// Hides the dialogs, the characters with their controls, and the current level's finish points, so
// that later steps show just the ones in use. Gaps in the inspector data are logged and the setup
// goes on; only a missing level ends it early.
void GameController::InitializeLevel() {
    // Start has done this already; it matters when the method is called by itself as a registered
    // operation.
    Time().SetTimeScale(1);
    for (auto* dialog : {&Game_Elements.LevelComplete, &Game_Elements.FinalComplete, &Game_Elements.LevelFailed,
                         &Game_Elements.GameExit, &Game_Elements.PauseMenu, &Game_Elements.HelpScreen})
        SetActive(*dialog, false);

    for (const Player_Attributes& player : Players) {
        SetActive(player.PlayerObject, false);
        ShowControls(player.PlayerControls, false);
    }
    if (Players.empty()) Log::Error("No Players have been assigned in the inspector !");

    const Level_Data* level = CurrentLevelData();
    if (!level) return;  // reported at start
    for (std::size_t j = 0; j < level->Objectives.size(); ++j) {
        const Objectives_Info& objective = level->Objectives[j];
        SetActive(objective.FinishPoint, false);
        if (objective.Instruction.empty())
            Log::Warning("Please write insctruction for Level->{} Objective->{} in the inspector !",
                         GameManager::Instance().CurrentLevel, j + 1);
    }
    if (level->Objectives.empty()) Log::Error("No Objectives have been defined in the inspector !");

    // Items go through the same placing routine as characters. One without an object or a spawn
    // point stays where the scene has it.
    for (const ItemSpawner& item : level->Items) SetPlayerPosition(item.Item.Get(), item.SpawnPoint.Get());

    if (level->GiveReward && level->RewardLevels.empty()) Log::Error("No Rewards have been defined in the inspector !");
}

void GameController::InitializeAudio(GameObject* /*obj*/, const std::string& name) {
    GameObject* parent = GetWorld().Find("SFXController");
    AudioSource_Parent = parent;
    if (!parent) {
        Log::Error("SFXController does not exist !");
        return;
    }
    // A scene written from a running game carries the source its start made; a second one
    // would be found instead of the new one, and every restart would add another.
    const std::vector<engine::Transform*> children = parent->GetTransform().Children();
    // The loop walks its own copy of the child list, so destroying a child cannot disturb it.
    for (engine::Transform* child : children)
        if (child->GetGameObject().Name() == name) GetWorld().Destroy(&child->GetGameObject());
    GameObject* holder = GetWorld().CreateObject(name, &parent->GetTransform());
    holder->GetTransform().SetPositionAndRotation(parent->GetTransform().Position(), parent->GetTransform().Rotation());
    // Added switched off so that it does not try to play before it has a clip.
    auto* source = holder->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
}

void GameController::SetPlayerPosition(GameObject* Player, GameObject* Position) {
    if (!Player || !Position) return;
    Player->GetTransform().SetPositionAndRotation(Position->GetTransform().Position(),
                                                  Position->GetTransform().Rotation());
}

// Puts the main character at the level's primary spawn point and switches to it. With
// SessionStatus 1 that is the session's choice, otherwise the level's own: for CurrentPlayer 2 and
// a primary index of 0, Players[1] in the first case and Players[0] in the second. In both cases
// currentPlayer must lie between 1 and the number of players, or nobody is placed.
void GameController::SpawnPlayers() {
    const int n = static_cast<int>(Players.size());
    const Level_Data* level = CurrentLevelData();
    if (!level || n == 0) return;  // both reported already
    const PlayerSpawn& primary = level->PrimaryPlayer;

    if (currentPlayer >= 1 && currentPlayer - 1 < n) {
        int spawned = -1;  // index of the character placed at the primary spawn point
        if (primary.PlayerIndex < 0 || primary.PlayerIndex >= n) {
            Log::Error("Player at Index->{} has not been assigned in the inspector !", primary.PlayerIndex);
        } else if (GameManager::Instance().SessionStatus == 1) {
            SetPlayerPosition(Players[static_cast<std::size_t>(currentPlayer - 1)].PlayerObject.Get(),
                              primary.SpawnPoint.Get());
            spawned = currentPlayer - 1;
            SwitchPlayer(spawned, true);
        } else {
            SetPlayerPosition(Players[static_cast<std::size_t>(primary.PlayerIndex)].PlayerObject.Get(),
                              primary.SpawnPoint.Get());
            spawned = primary.PlayerIndex;
            SwitchPlayer(spawned, true);
        }

        if (level->EnableSecondarySpawns) {
            if (level->SecondaryPlayers.empty()) {
                Log::Warning("You have not specified any secondary players for Level->{}", currentLevel);
            } else {
                // Secondary characters are only moved. InitializeLevel hid them and nothing in
                // this loop shows them.
                for (const PlayerSpawn& spawn : level->SecondaryPlayers) {
                    // The character just spawned as primary (the chosen one after a selection
                    // screen) keeps the primary spawn point.
                    if (spawn.PlayerIndex == primary.PlayerIndex || spawn.PlayerIndex == spawned)
                        Log::Error("Secondary player at Index->{} already specified as primary !", spawn.PlayerIndex);
                    else if (spawn.PlayerIndex < 0 || spawn.PlayerIndex >= n)
                        Log::Error("Player at Index->{} has not been assigned in the inspector !", spawn.PlayerIndex);
                    else
                        SetPlayerPosition(Players[static_cast<std::size_t>(spawn.PlayerIndex)].PlayerObject.Get(),
                                          spawn.SpawnPoint.Get());
                }
            }
        }
    } else {
        Log::Error("Player->{} has not been assigned in the inspector !", currentPlayer);
    }
}

// Changes the character in play. The old body is hidden first, while PlayerMain still points to
// it; SwitchControls then reads the new currentPlayer, and ActivatePlayer moves PlayerMain on.
// Switching to the character already in play hides it and shows it again.
void GameController::SwitchPlayer(int PlayerIndex, bool isActive) {
    const int n = static_cast<int>(Players.size());
    if (PlayerIndex > n - 1 || PlayerIndex < 0) {
        Log::Error("Player at index-> {} does not exist !", PlayerIndex);
        return;
    }
    if (PlayerMain && isActive) PlayerMain->SetActive(false);
    currentPlayer = PlayerIndex;
    SwitchControls();
    ActivatePlayer(currentPlayer);
}

// Hides the controls of the characters not chosen but leaves their bodies alone; hiding the former
// body is up to SwitchPlayer.
void GameController::SwitchControls() {
    for (std::size_t i = 0; i < Players.size(); ++i) {
        const bool chosen = static_cast<int>(i) == currentPlayer;
        if (chosen) SetActive(Players[i].PlayerObject, true);
        ShowControls(Players[i].PlayerControls, chosen);
    }
}

void GameController::ActivatePlayer(int PlayerIndex) {
    if (PlayerIndex < 0 || PlayerIndex >= static_cast<int>(Players.size())) {
        Log::Error("Player at index-> {} does not exist !", PlayerIndex);
        return;
    }
    // SwitchPlayer and DeactivatePlayer hide whatever this points to, so it has to follow every
    // change of character.
    PlayerMain = Players[static_cast<std::size_t>(PlayerIndex)].PlayerObject;
    SetActive(PlayerMain, true);
}

void GameController::DeactivatePlayer(int /*PlayerIndex*/, bool isActive) {
    if (isActive) SetActive(PlayerMain, false);
}

// Keeps the current level's object and destroys those of the others, so another level can only be
// played after the scene is loaded again. It then gives the session the number of objectives to
// complete and sets the clock to the full time limit.
void GameController::ActivateLevel() {
    GameManager& session = GameManager::Instance();
    const Level_Data* level = CurrentLevelData();
    if (!level) {
        // Reported at start; the level objects stay as the scene has them.
        session.Objectives = 0;
        return;
    }
    for (std::size_t i = 0; i < Levels.size(); ++i) {
        if (static_cast<int>(i) == currentLevel - 1) {
            SetActive(Levels[i].LevelObject, true);
        } else {
            // Destroyed separately, which also covers a spawn point that is not a child of its
            // level object.
            if (GameObject* spawn = Levels[i].PrimaryPlayer.SpawnPoint.Get()) GetWorld().Destroy(spawn);
            if (GameObject* object = Levels[i].LevelObject.Get()) GetWorld().Destroy(object);
        }
    }
    session.Objectives = static_cast<int>(level->Objectives.size());
    LevelTime = static_cast<float>(level->TimeLimit());
}

// Moves on from one finish point to the next. With 3 objectives, the call at start finds
// FinishCount 0, shows point 0 and leaves 1. The next call hides point 0, shows point 1 and leaves
// 2. Once FinishCount is 3, a call hides point 2 and returns, as there is none left to show.
void GameController::ActivateFinishPoint() {
    const Level_Data* level = CurrentLevelData();
    if (!level) return;
    const auto& objectives = level->Objectives;
    const int count = static_cast<int>(objectives.size());
    if (FinishCount > 0) {
        if (FinishCount - 1 < count) SetActive(objectives[static_cast<std::size_t>(FinishCount - 1)].FinishPoint, false);
        if (FinishCount >= count) return;
    }
    // Also bound in the scene: a level without objectives has nothing to show.
    if (FinishCount < 0 || FinishCount >= count) return;
    SetActive(objectives[static_cast<std::size_t>(FinishCount)].FinishPoint, true);
    ShowInstruction();
}

void GameController::ShowInstruction() {
    const Level_Data* level = CurrentLevelData();
    if (!level || FinishCount < 0 || FinishCount >= static_cast<int>(level->Objectives.size())) return;
    if (engine::Text* text = Game_Elements.InstructionText.Get())
        text->text = level->Objectives[static_cast<std::size_t>(FinishCount)].Instruction;
    // The count goes up here, not in ActivateFinishPoint, and does so even without a text object.
    // A separate call of this method therefore moves the objectives on by one.
    ++FinishCount;
}

void GameController::SoundFunction() { engine::AudioListener::SetVolume(SaveData::Instance.SoundCheck ? 1.0f : 0.0f); }

// One tick of the level clock, a second apart. Time is taken off only while objectives remain and
// the level is not lost, so the clock stands still once the outcome is settled.
void GameController::GameTimer() {
    if (TimerPaused) return;
    GameManager& session = GameManager::Instance();
    const bool lost = session.GameStatus == kLost;
    if (LevelTime >= 0 && !lost && session.Objectives > 0) LevelTime -= 1;

    // The clamp keeps a negative time off the display. For example, 125 s left gives 2 minutes and
    // 5 seconds, shown as 02:05.
    const int whole = std::max(0, static_cast<int>(LevelTime));
    minutes = whole / 60;
    seconds = whole % 60;
    if (engine::Text* text = Game_Elements.Timer_txt.Get()) text->text = fmt::format("{:02}:{:02}", minutes, seconds);

    // The last fifteen seconds turn the text red and switch on the countdown sound, unless no
    // objectives remain.
    if (LevelTime > 0 && LevelTime <= 15) {
        if (engine::Text* text = Game_Elements.Timer_txt.Get()) text->color = engine::Color::Red();
        SetActive(SFX_Elements.CountDown, true);
        if (session.Objectives <= 0) SetActive(SFX_Elements.CountDown, false);
    } else if (LevelTime == 0 && !lost && session.Objectives > 0) {
        SetActive(SFX_Elements.CountDown, false);
        session.GameLoose(0);
    }
}

// Decides what follows a change in the session. With objectives left and no loss, it shows the
// next finish point and the level goes on. A loss is tested before a win, so a lost level is not
// won even when Objectives is 0. Either ending plays its sound and starts OnLevelStatus.
void GameController::OnLevelCheck(int reasonIndex) {
    GameManager& session = GameManager::Instance();
    const Level_Data* level = CurrentLevelData();
    const bool hasObjectives = level && !level->Objectives.empty();

    if (session.Objectives > 0 && session.GameStatus != kLost) {
        if (hasObjectives) ActivateFinishPoint();
        else Log::Warning("No Objectives have been defined in the inspector !");
        return;
    }

    engine::ClipRef clip;
    if (session.GameStatus == kLost) {
        // The first outcome stands: a loss after the win, or anything after the loss,
        // shows no second dialog.
        if (outcome_ != Outcome::None) return;
        outcome_ = Outcome::Lost;
        if (ReasonBased) SetGameOverReason(reasonIndex);
        clip = SFX_Elements.LevelFailedSFX;
    } else if (session.Objectives != 0) {
        return;
    } else {
        if (!level) {
            Log::Error("Level->{} has not been defined in the inspector ! It cannot be won", currentLevel);
            return;
        }
        // By now the last finish point has normally been shown, so this call only hides it.
        if (hasObjectives) ActivateFinishPoint();
        else Log::Warning("No Objectives have been defined in the inspector !");
        // Has to happen now, while LevelTime still holds the time left at the win, from which the
        // amount is worked out.
        if (level->GiveReward) GiveRewards();
        outcome_ = Outcome::Won;
        clip = SFX_Elements.LevelCompleteSFX;
    }
    PlayOutcome(clip);
    StartCoroutine(OnLevelStatus());
}

// Without the source object, its component or a clip, the outcome is silent and the ending goes
// on.
void GameController::PlayOutcome(const engine::ClipRef& clip) {
    GameObject* holder = FX_AudioSource.Get();
    auto* source = holder ? holder->GetComponent<engine::AudioSource>() : nullptr;
    if (source && clip) source->PlayOneShot(clip);
}

// With 2 entries in States, indexes 0 and 1 are valid. Any other index is logged and leaves the
// dialog's icon and text as they were.
void GameController::SetGameOverReason(int reasonIndex) {
    if (!States.empty() && reasonIndex >= 0 && reasonIndex < static_cast<int>(States.size())) {
        const GameOver& state = States[static_cast<std::size_t>(reasonIndex)];
        SetActive(Game_Elements.ReasonObject, true);
        if (engine::Image* logo = Game_Elements.GameOverLogo.Get()) logo->sprite = state.Icon;
        if (engine::Text* text = Game_Elements.GameOverText.Get()) text->text = state.Reason;
    } else {
        Log::Error("Game over reason for index {} does not exist !", reasonIndex);
    }
}

void GameController::ShowOutcome(const engine::Ref<GameObject>& dialog) {
    // A tutorial message left on screen would sit under the dialog, its button out of reach.
    for (GameTutorial* tutorial : GetWorld().FindObjectsOfType<GameTutorial>()) tutorial->CloseMessages();
    SetActive(dialog, true);
}

// Plays out the ending: stop the clock and the countdown sound, wait for the delay that belongs to
// the outcome, show the dialog, and freeze the game two seconds later. CancelInvoke ends the
// repeating GameTimer, so no tick can arrive during the waits.
engine::Routine GameController::OnLevelStatus() {
    CancelInvoke();
    GameManager::Instance().PauseTimer();
    SetActive(SFX_Elements.CountDown, false);

    if (GameManager::Instance().GameStatus == kLost) {
        co_await engine::WaitForSeconds(GameLooseDelay);
        ShowOutcome(Game_Elements.LevelFailed);
        co_await engine::WaitForSeconds(2.0f);
    } else {
        // Progress is saved before the delay, so a player who leaves before the dialog shows keeps
        // the win.
        UpdateLevel();
        co_await engine::WaitForSeconds(GameWinDelay);
        ShowOutcome(currentLevel >= PlayableLevels ? Game_Elements.FinalComplete : Game_Elements.LevelComplete);
        co_await engine::WaitForSeconds(2.0f);
    }
    // Comes after the last wait, because waits that follow game time would not end at a time scale
    // of 0.
    Time().SetTimeScale(0);
}

// Only winning the level the save stands at moves it on. With Level 3 saved, winning level 3
// stores 4, while replaying level 2 changes nothing.
void GameController::UpdateLevel() {
    if (currentLevel != SaveData::Instance.Level) return;
    ++SaveData::Instance.Level;
    SaveLoad::SaveProgress();
}

// Takes the list of reward kinds from the tier whose position matches the level number, then has
// CalculateRewardAmount work out each amount from the time left. The amounts are logged, and the
// reward field keeps the last one calculated.
void GameController::GiveRewards() {
    const Level_Data* level = CurrentLevelData();
    if (!level) return;
    // Cannot go below zero, as CurrentLevelData returns null for a level under 1.
    const std::size_t tier = static_cast<std::size_t>(currentLevel - 1);
    if (tier >= level->RewardLevels.size()) {
        Log::Error("No reward tier has been defined for Level->{} in the inspector ! ({} tiers defined)", currentLevel,
                   level->RewardLevels.size());
        return;
    }
    const std::vector<Reward_Info>& kinds = level->RewardLevels[tier].RewardInfo;
    if (kinds.empty()) {
        Log::Error("No rewards have been defined in the inspector !");
        return;
    }
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const RewardTypes type = kinds[i].RewardType;
        if (type != RewardTypes::Coins && type != RewardTypes::Other) continue;
        const int amount = CalculateRewardAmount(static_cast<int>(i));
        Log::Info("Reward # {}-> {} {}", i, amount, ToName(type));
    }
}

// Turns the time left into a percentage and looks for tiers whose MinTime to MaxTime range holds
// it, both ends included. With 50 s left of 60, 83.3 is cut to 83, so a tier from 80 to 100
// applies. If no tier fits, the reward from an earlier call is returned unchanged.
int GameController::CalculateRewardAmount(int index) {
    const Level_Data* level = CurrentLevelData();
    if (!level) return reward;
    const int limit = level->TimeLimit();
    if (limit <= 0) {
        // No share of time left can be worked out of a limit of 0 s.
        Log::Error("Level->{} has a time limit of {} s; no reward tier applies", currentLevel, limit);
        return reward;
    }
    TimePerct = LevelTime / static_cast<float>(limit) * 100.0f;
    const int percent = static_cast<int>(TimePerct);
    for (std::size_t t = 0; t < level->RewardLevels.size(); ++t) {
        const Reward_Data& tier = level->RewardLevels[t];
        if (tier.MinTime > percent || percent > tier.MaxTime) continue;
        if (index < 0 || index >= static_cast<int>(tier.RewardInfo.size())) {
            Log::Error("Reward # {} has not been defined in reward tier {} of Level->{} in the inspector !", index, t,
                       currentLevel);
            continue;
        }
        // The loop does not stop at a match, so where ranges overlap the later tier wins.
        reward = tier.RewardInfo[static_cast<std::size_t>(index)].RewardAmount;
    }
    return reward;
}

void GameController::Reflect(engine::TypeBuilder<GameController>& t) {
    t.Field("Hagwen", &GameController::Hagwen)
        .Field("GrandPa", &GameController::GrandPa)
        .Field("PreviousScene", &GameController::PreviousScene)
        .Field("NextScene", &GameController::NextScene)
        .Field("Players", &GameController::Players)
        .Field("Game_Elements", &GameController::Game_Elements)
        .Field("SFX_Elements", &GameController::SFX_Elements)
        .Field("PlayableLevels", &GameController::PlayableLevels)
        .Field("Levels", &GameController::Levels)
        .Field("ReasonBased", &GameController::ReasonBased)
        .Field("States", &GameController::States)
        .Field("GameWinDelay", &GameController::GameWinDelay)
        .Field("GameLooseDelay", &GameController::GameLooseDelay)
        .Field("TimerPaused", &GameController::TimerPaused)
        .Field("LevelTime", &GameController::LevelTime)
        // Working state, written to dumps so a run can be inspected; start-up sets it anew.
        .Field("PlayerMain", &GameController::PlayerMain)
        .Field("AudioSource_Parent", &GameController::AudioSource_Parent)
        .Field("FX_AudioSource", &GameController::FX_AudioSource)
        .Field("currentLevel", &GameController::currentLevel)
        .Field("currentPlayer", &GameController::currentPlayer)
        .Field("FinishCount", &GameController::FinishCount)
        .Field("isTimerEnabled", &GameController::isTimerEnabled)
        .Field("minutes", &GameController::minutes)
        .Field("seconds", &GameController::seconds)
        .Field("reward", &GameController::reward)
        .Field("TimePerct", &GameController::TimePerct);
    // The session reaches the controller by its tag; InitializeAudio hangs the outcome
    // source under "SFXController"; the menu's reset moves the elapsed-time clock on.
    t.Finds(engine::Lookup::Tag("GameController"))
        .Finds(engine::Lookup::Name("SFXController"))
        .Finds(engine::Lookup::Of<Counnter>());
    t.Places(&LevelPlaces);
    // Callers use these names outside the order Start follows, which is why methods such as
    // ActivateFinishPoint and ActivatePlayer check the level or index themselves. Changing a
    // string cuts off whatever is bound to the old name.
    t.Operation("InitializeGame", &GameController::InitializeGame)
        .Operation("InitializeLevel", &GameController::InitializeLevel)
        .Operation("SpawnPlayers", &GameController::SpawnPlayers)
        .Operation("ActivateLevel", &GameController::ActivateLevel)
        .Operation("ActivateFinishPoint", &GameController::ActivateFinishPoint)
        .Operation("ShowInstruction", &GameController::ShowInstruction)
        .Operation("SwitchControls", &GameController::SwitchControls)
        .Operation("ActivatePlayer", &GameController::ActivatePlayer)
        .Operation("SoundFunction", &GameController::SoundFunction)
        .Operation("GameTimer", &GameController::GameTimer)
        .Operation("OnLevelCheck", &GameController::OnLevelCheck)
        .Operation("SetGameOverReason", &GameController::SetGameOverReason)
        .Operation("UpdateLevel", &GameController::UpdateLevel)
        .Operation("GiveRewards", &GameController::GiveRewards)
        .Operation("PauseGame", &GameController::PauseGame)
        .Operation("ResumeGame", &GameController::ResumeGame)
        .Operation("RetryLevel", &GameController::RetryLevel)
        .Operation("NextLevel", &GameController::NextLevel)
        .Operation("MainMenu", &GameController::MainMenu)
        .Operation("ResetValueFunction", &GameController::ResetValueFunction);
}
