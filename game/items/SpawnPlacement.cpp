/*
 * Walks the templates in order and gives each an unused random index into the points, then
 * instantiates it with that point's position and rotation. The caller's list of used indices
 * carries the state, so a caller wanting a fresh draw empties it first.
 */
#include "game/items/SpawnPlacement.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"

#include <algorithm>
#include <string>

namespace items {

void PlaceWithoutRepeats(engine::Component& owner, std::string_view type,
                         const std::vector<engine::Ref<engine::GameObject>>& points,
                         const std::vector<engine::Template>& templates, std::vector<int>& usedValues) {
    const int count = static_cast<int>(points.size());
    std::string unplaced;
    for (const engine::Template& item : templates) {
        // Tested before drawing, because the loop below ends only while some index is still free.
        if (static_cast<int>(usedValues.size()) >= count) {
            unplaced += (unplaced.empty() ? "" : ", ") + (item ? item.Name() : std::string("(none)"));
            continue;
        }
        int k = engine::Random::Range(0, count);
        // Repeats are thrown away: with 3 points and 2 and 0 taken, it draws until it gets 1.
        while (std::find(usedValues.begin(), usedValues.end(), k) != usedValues.end())
            k = engine::Random::Range(0, count);
        // Recorded before the point is looked up, so a vanished point is used up too and cannot be
        // drawn for a later item.
        usedValues.push_back(k);
        const engine::GameObject* point = points[k].Get();
        if (!point) {
            engine::Log::Warning("{} on '{}': spawn point {} no longer exists; '{}' is not placed", type,
                                 owner.Name(), k, item ? item.Name() : std::string("(none)"));
            continue;
        }
        const engine::Transform& at = point->GetTransform();
        owner.GetWorld().Instantiate(item, at.Position(), at.Rotation());
    }
    if (!unplaced.empty())
        engine::Log::Warning("{} on '{}': {} spawn point(s) for {} item(s); not placed: {}", type, owner.Name(),
                             count, templates.size(), unplaced);
}

}  // namespace items
