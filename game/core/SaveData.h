#pragma once
// The player's progress, one live record per process, kept in "SavedGame.json" in the
// data folder and guarded against hand editing by a SHA-256 hash inside the file.
#include "engine/scene/Reflect.h"

#include <string>

class SaveData {
public:
    // A new run starts with the main door's locks shut and the car without its parts.
    void ClearEscapeProgress() { PasswordLockUnlock = BatteryPlace = FuelEnter = CardLockUnlock = OldLockUnlock = false; }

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

    // The file's members, in file order. Each is written and read by the codec of its own
    // type, so a member cannot be paired with the wrong kind.
    static void Reflect(engine::Fields<SaveData>& f) {
        f.Field("Level", &SaveData::Level)
            .Field("Coins", &SaveData::Coins)
            .Field("HealthTimer", &SaveData::HealthTimer)
            .Field("Modes", &SaveData::Modes)
            .Field("ModeSelected", &SaveData::ModeSelected)
            .Field("ModeIndexValue", &SaveData::ModeIndexValue)
            .Field("OldLockUnlock", &SaveData::OldLockUnlock)
            .Field("CardLockUnlock", &SaveData::CardLockUnlock)
            .Field("PasswordLockUnlock", &SaveData::PasswordLockUnlock)
            .Field("FuelEnter", &SaveData::FuelEnter)
            .Field("BatteryPlace", &SaveData::BatteryPlace)
            .Field("CarEndTrue", &SaveData::CarEndTrue)
            .Field("DoorTaskCheck", &SaveData::DoorTaskCheck)
            .Field("CarTaskCheck", &SaveData::CarTaskCheck)
            .Field("HealthIncreaseAd", &SaveData::HealthIncreaseAd)
            .Field("SoundCheck", &SaveData::SoundCheck)
            .Field("Notified", &SaveData::Notified)
            .Field("hashOfSaveData", &SaveData::hashOfSaveData);
    }

    // The live record. Components that need it replace it with a default record and
    // call SaveLoad::LoadProgress when they start.
    static SaveData Instance;
};
