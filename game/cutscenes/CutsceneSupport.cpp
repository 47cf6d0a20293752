/*
 * Reloads the save record, starting from defaults so that members absent from the file do not keep
 * their old live values.
 */
#include "game/cutscenes/CutsceneSupport.h"

#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"

namespace cutscenes {

void ReloadSaveRecord() {
    SaveData::Instance = SaveData();
    SaveLoad::LoadProgress();
}

}  // namespace cutscenes
