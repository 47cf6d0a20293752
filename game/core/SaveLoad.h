#pragma once
// Reader and writer of the save file.
//
// Every change to SaveData::Instance is followed by SaveProgress (write-through), so
// the file always matches the live record. The file is replaced atomically and only
// when its bytes change. A file that was edited by hand, damaged, truncated or holds
// members of the wrong kind resets the progress to the defaults.
#include "game/core/SaveData.h"

#include <string>

class SaveLoad {
public:
    // The data folder joined with "SavedGame.json".
    static std::string GetSavePath();
    // Copy of SaveData::Instance that the hash covers: ModeIndexValue stays 0, CarTaskCheck
    // takes DoorTaskCheck's value and the hash stays empty.
    static SaveData SaveObjectCreator();
    // Pretty-printed JSON of a fresh check copy.
    static std::string SaveObjectJSON();
    // SHA-256 of the UTF-8 bytes, 64 lower-case hex digits.
    static std::string HashGenerator(const std::string& saveContent);
    // Stamps the hash into SaveData::Instance and writes the file. False (logged) when the
    // file cannot be written; the live record keeps its values either way.
    static bool SaveProgress();
    // Why the latest save could not be written (the file system's words); empty once a
    // save succeeds again, and before any failed. The game goes on either way, so this is
    // what tells the player (SaveNotice).
    static const std::string& LastFailure();
    // Reads the file into SaveData::Instance (members present overwrite, unknown ones are
    // ignored), verifies the hash and resets on a mismatch; creates the file when missing.
    static void LoadProgress();
    // Deletes the file if there is one.
    static void DeleteProgress();

    // The pretty-printed JSON text of a record, exactly as the file holds it.
    static std::string ToJsonText(const SaveData& record);
};
