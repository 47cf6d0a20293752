#pragma once
// The drawing that the item spawners share: one copy of each template, in order, at a spawn
// point drawn from the game's one seeded random source, never a point twice. With fewer free
// points than templates the ones that fit are placed and the rest are named once in the log
// (drawing again for a point that does not exist would never end).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Template.h"

#include <string_view>
#include <vector>

namespace items {

// `usedValues` holds the indices of `points` already taken and gains one per copy placed.
void PlaceWithoutRepeats(engine::Component& owner, std::string_view type,
                         const std::vector<engine::Ref<engine::GameObject>>& points,
                         const std::vector<engine::Template>& templates, std::vector<int>& usedValues);

}  // namespace items
