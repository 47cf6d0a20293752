#pragma once
// The steps of an escape route as a player who has escaped before knows them: which item to
// fetch, which fixture to take it to, and which action key works it there.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace autoplay {

struct RouteStep {
    std::string name;     // for the report: "fix the handle"
    std::string item;     // the tag of the item to fetch; empty: go empty-handed
    std::string fixture;  // the tag of the fixture it is taken to
    std::string button;   // the action key pressed there ("Lock", "Door"); empty: only reach it
};

enum class Route { Door, Car };

// "door" or "car"; nullopt for anything else.
std::optional<Route> ParseRoute(std::string_view name);
const char* RouteName(Route route);

// The steps in the order they are played.
std::vector<RouteStep> StepsOf(Route route);

}  // namespace autoplay
