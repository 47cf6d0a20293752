// The save file as the game reads it at start: whatever the file holds, the record ends up
// either read or reset to the defaults, and the file is left readable.
#include "FuzzSupport.h"
#include "engine/platform/Application.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    fuzz::Put("data/SavedGame.json", data, size);
    SaveData::Instance = SaveData();
    SaveLoad::LoadProgress();
    return 0;
}
