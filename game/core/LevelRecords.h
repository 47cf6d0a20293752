#pragma once
// The records the gameplay scene fills in for its level controller: the levels with their
// spawns, objectives and reward tiers, the characters, the dialogs and the outcome sounds.
// All of them load from the scene file like any other component field.
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

// Scene names; a field of this type opens the scene of the value's name.
enum class Scenes { SplashScreen = 0, MainMenu = 1, LevelSelection = 2, PlayerSelection = 3, GamePlay = 4 };

enum class RewardTypes { Coins = 0, Other = 1 };

template <>
struct engine::EnumNames<Scenes> {
    static constexpr std::array<std::pair<const char*, Scenes>, 5> values{{
        {"SplashScreen", Scenes::SplashScreen},
        {"MainMenu", Scenes::MainMenu},
        {"LevelSelection", Scenes::LevelSelection},
        {"PlayerSelection", Scenes::PlayerSelection},
        {"GamePlay", Scenes::GamePlay},
    }};
};

template <>
struct engine::EnumNames<RewardTypes> {
    static constexpr std::array<std::pair<const char*, RewardTypes>, 2> values{{
        {"Coins", RewardTypes::Coins},
        {"Other", RewardTypes::Other},
    }};
};

// The value's name, as scenes are opened and rewards are reported by it.
inline const char* ToName(Scenes scene) { return engine::EnumName(scene); }
inline const char* ToName(RewardTypes type) { return engine::EnumName(type); }

// Where a character starts: its index in the controller's Players and an object whose
// position and rotation it takes.
struct PlayerSpawn {
    int PlayerIndex = 0;
    engine::Ref<engine::GameObject> SpawnPoint;

    static void Reflect(engine::Fields<PlayerSpawn>& f) {
        f.Field("PlayerIndex", &PlayerSpawn::PlayerIndex).Field("SpawnPoint", &PlayerSpawn::SpawnPoint);
    }
};

struct ItemSpawner {
    engine::Ref<engine::GameObject> Item;
    engine::Ref<engine::GameObject> SpawnPoint;

    static void Reflect(engine::Fields<ItemSpawner>& f) {
        f.Field("Item", &ItemSpawner::Item).Field("SpawnPoint", &ItemSpawner::SpawnPoint);
    }
};

struct Objectives_Info {
    engine::Ref<engine::GameObject> FinishPoint;  // may be absent
    std::string Instruction;

    static void Reflect(engine::Fields<Objectives_Info>& f) {
        f.Field("FinishPoint", &Objectives_Info::FinishPoint).Field("Instruction", &Objectives_Info::Instruction);
    }
};

struct Reward_Info {
    RewardTypes RewardType = RewardTypes::Coins;
    int RewardAmount = 0;

    static void Reflect(engine::Fields<Reward_Info>& f) {
        f.Field("RewardType", &Reward_Info::RewardType).Field("RewardAmount", &Reward_Info::RewardAmount);
    }
};

// A reward tier: applies when the percentage of level time left lies in [MinTime, MaxTime].
struct Reward_Data {
    int MinTime = 0;
    int MaxTime = 0;
    std::vector<Reward_Info> RewardInfo;

    static void Reflect(engine::Fields<Reward_Data>& f) {
        f.Field("MinTime", &Reward_Data::MinTime)
            .Field("MaxTime", &Reward_Data::MaxTime)
            .Field("RewardInfo", &Reward_Data::RewardInfo);
    }
};

struct Level_Data {
    engine::Ref<engine::GameObject> LevelObject;
    PlayerSpawn PrimaryPlayer;
    bool EnableSecondarySpawns = false;
    std::vector<PlayerSpawn> SecondaryPlayers;
    std::vector<ItemSpawner> Items;
    std::vector<Objectives_Info> Objectives;
    bool isTimeBased = false;
    int Minutes = 0;
    int Seconds = 0;
    bool GiveReward = false;
    std::vector<Reward_Data> RewardLevels;

    // The time limit in seconds.
    int TimeLimit() const { return Minutes * 60 + Seconds; }

    static void Reflect(engine::Fields<Level_Data>& f) {
        f.Field("LevelObject", &Level_Data::LevelObject)
            .Field("PrimaryPlayer", &Level_Data::PrimaryPlayer)
            .Field("EnableSecondarySpawns", &Level_Data::EnableSecondarySpawns)
            .Field("SecondaryPlayers", &Level_Data::SecondaryPlayers)
            .Field("Items", &Level_Data::Items)
            .Field("Objectives", &Level_Data::Objectives)
            .Field("isTimeBased", &Level_Data::isTimeBased)
            .Field("Minutes", &Level_Data::Minutes)
            .Field("Seconds", &Level_Data::Seconds)
            .Field("GiveReward", &Level_Data::GiveReward)
            .Field("RewardLevels", &Level_Data::RewardLevels);
    }
};

// A playable character and its on-screen control group.
struct Player_Attributes {
    engine::Ref<engine::GameObject> PlayerObject;
    engine::Ref<engine::CanvasGroup> PlayerControls;

    static void Reflect(engine::Fields<Player_Attributes>& f) {
        f.Field("PlayerObject", &Player_Attributes::PlayerObject)
            .Field("PlayerControls", &Player_Attributes::PlayerControls);
    }
};

struct SFX_Objects {
    std::vector<engine::Ref<engine::GameObject>> BGMusicLoops;
    engine::ClipRef LevelCompleteSFX;
    engine::ClipRef LevelFailedSFX;
    engine::Ref<engine::GameObject> CountDown;  // its activation plays the last-seconds countdown

    static void Reflect(engine::Fields<SFX_Objects>& f) {
        f.Field("BGMusicLoops", &SFX_Objects::BGMusicLoops)
            .Field("LevelCompleteSFX", &SFX_Objects::LevelCompleteSFX)
            .Field("LevelFailedSFX", &SFX_Objects::LevelFailedSFX)
            .Field("CountDown", &SFX_Objects::CountDown);
    }
};

// A failure reason: the sprite shown in the failure dialog's logo and its text.
struct GameOver {
    std::string Icon;
    std::string Reason;

    static void Reflect(engine::Fields<GameOver>& f) {
        f.Field("Icon", &GameOver::Icon).Field("Reason", &GameOver::Reason);
    }
};

struct Game_Dialogues {
    engine::Ref<engine::GameObject> LevelComplete;
    engine::Ref<engine::GameObject> FinalComplete;
    engine::Ref<engine::GameObject> LevelFailed;
    engine::Ref<engine::GameObject> ReasonObject;
    engine::Ref<engine::Image> GameOverLogo;
    engine::Ref<engine::Text> GameOverText;
    engine::Ref<engine::GameObject> GameExit;
    engine::Ref<engine::GameObject> PauseMenu;
    engine::Ref<engine::GameObject> HelpScreen;
    engine::Ref<engine::GameObject> Timer;
    engine::Ref<engine::Text> Timer_txt;
    engine::Ref<engine::Text> InstructionText;

    static void Reflect(engine::Fields<Game_Dialogues>& f) {
        f.Field("LevelComplete", &Game_Dialogues::LevelComplete)
            .Field("FinalComplete", &Game_Dialogues::FinalComplete)
            .Field("LevelFailed", &Game_Dialogues::LevelFailed)
            .Field("ReasonObject", &Game_Dialogues::ReasonObject)
            .Field("GameOverLogo", &Game_Dialogues::GameOverLogo)
            .Field("GameOverText", &Game_Dialogues::GameOverText)
            .Field("GameExit", &Game_Dialogues::GameExit)
            .Field("PauseMenu", &Game_Dialogues::PauseMenu)
            .Field("HelpScreen", &Game_Dialogues::HelpScreen)
            .Field("Timer", &Game_Dialogues::Timer)
            .Field("Timer_txt", &Game_Dialogues::Timer_txt)
            .Field("InstructionText", &Game_Dialogues::InstructionText);
    }
};
