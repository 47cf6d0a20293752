/*
 * Supplies the mode names and their descriptions, matched by position.
 */
#include "game/menus/GameModes.h"

#include <array>

namespace menus {

// A name's position is its mode index, so reordering or adding one means changing the texts in
// ModeDescription alike.
std::vector<std::string> ModeNames() { return {"Practice", "Easy", "Normal", "Hard"}; }

const char* ModeDescription(int index) {
    static constexpr std::array<const char*, 4> texts{
        "This mode have no enemies. You just need to escape from hagwen hunted house in best possible way.",
        "Your Enemy is on sleep mode. You can easily escape the place.",
        "Hagwen is awake of someone's presence in her house, Do not let her stop you escaping the house.",
        "This mode have both Hagwen, Grand-Pa to stop you. You need to be on alert mode for escape.",
    };
    // An index of -1 or 4 yields null, which the caller must test for.
    if (index < 0 || index >= static_cast<int>(texts.size())) return nullptr;
    return texts[static_cast<std::size_t>(index)];
}

}  // namespace menus
