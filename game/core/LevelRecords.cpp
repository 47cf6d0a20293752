/*
 * Looks an enum value up in its name table; one not listed gives an empty string, not null.
 */
#include "game/core/LevelRecords.h"

const char* ToName(Scenes scene) {
    for (const auto& [name, value] : engine::EnumNames<Scenes>::values)
        if (value == scene) return name;
    return "";
}

const char* ToName(RewardTypes type) {
    for (const auto& [name, value] : engine::EnumNames<RewardTypes>::values)
        if (value == type) return name;
    return "";
}
