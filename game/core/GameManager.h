#pragma once
// The session: lives for the whole process, is never saved, and carries what one scene
// hands to the next.
#include "engine/core/Component.h"

#include <string>

class LevelControl;

class GameManager {
public:
    bool Initialized = false;   // the save record has been loaded in this process
    int CurrentLevel = 1;       // level (1-based) the gameplay scene builds
    int CurrentPlayer = 1;      // chosen character, 1-based
    std::string GameStatus;     // empty while the level runs, "Loose" once it is lost
    int Objectives = 0;         // objectives still open in the running level
    int SessionStatus = 0;      // 1 once level or character selection has been passed

    // Created on first use, never replaced.
    static GameManager& Instance();

    // The level controller names its world as the running level's when it starts. Kept as a handle: once that controller is gone the session reaches no world.
    void Register(engine::Component& controller) { level_ = &controller; }

    // These reach the level controller (the "GameController" tagged object's) of the
    // running level's world; without one they log an error and do nothing.
    void TaskComplete();
    void GameLoose(int reasonIndex);
    void SwitchPlayer(int index, bool active);
    void PauseTimer();
    void ResumeTimer();

private:
    LevelControl* FindController() const;

    engine::Ref<engine::Component> level_;
};
