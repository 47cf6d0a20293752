#pragma once
// The player's progress, one live record per process, kept in "SavedGame.json" in the
// data folder and guarded against hand editing by a SHA-256 hash inside the file.
#include <string>

class SaveData {
public:
    // Members in file order.
    int Level = 1;
    int Coins = 0;
    float HealthTimer = 0;
    std::string Modes = "Practice";
    bool ModeSelected = true;
    int ModeIndexValue = 0;
    bool OldLockUnlock = false;
    bool CardLockUnlock = false;
    bool PasswordLockUnlock = false;
    bool FuelEnter = false;
    bool BatteryPlace = false;
    bool CarEndTrue = true;
    bool DoorTaskCheck = false;
    bool CarTaskCheck = false;
    float HealthIncreaseAd = 0;
    bool SoundCheck = true;
    bool Notified = false;
    std::string hashOfSaveData;

    bool operator==(const SaveData&) const = default;

    // The live record. Components that need it replace it with a default record and
    // call SaveLoad::LoadProgress when they start.
    static SaveData Instance;
};
