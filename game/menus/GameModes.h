#pragma once
// The four difficulty modes, in drop-down order, and what the menu says about each.
#include <string>
#include <vector>

namespace menus {

std::vector<std::string> ModeNames();  // "Practice", "Easy", "Normal", "Hard"
// The description of the mode at `index`; nullptr for an index that names no mode.
const char* ModeDescription(int index);

}  // namespace menus
