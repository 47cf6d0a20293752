#pragma once
// What the session needs of the gameplay scene's level controller, which lives on the
// object tagged "GameController".
class LevelControl {
public:
    virtual ~LevelControl() = default;
    virtual void OnLevelCheck(int reasonIndex) = 0;
    virtual void SwitchPlayer(int index, bool active) = 0;
    virtual void SetTimerPaused(bool paused) = 0;
};
