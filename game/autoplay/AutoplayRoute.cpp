/*
 * Keeps each escape route as a fixed list of steps and maps a route's name to its enum value and
 * back.
 */
#include "game/autoplay/AutoplayRoute.h"

namespace autoplay {

std::optional<Route> ParseRoute(std::string_view name) {
    if (name == "door") return Route::Door;
    if (name == "car") return Route::Car;
    return std::nullopt;
}

// Whatever is not Door counts as the car here and in StepsOf, so a third route needs a case in
// both.
const char* RouteName(Route route) { return route == Route::Door ? "door" : "car"; }

std::vector<RouteStep> StepsOf(Route route) {
    if (route == Route::Door)
        return {
            // The well's bucket holds the key card once its handle is fixed.
            {"fix the well's handle", "HandleKey", "Handle", "Lock"},
            {"open the card lock", "Card", "CardLock", "Lock"},
            {"open the padlock", "OldLockKey", "OldLock", "Lock"},
            {"reach the main door", "", "MainDoor", ""},
        };
    // The car key comes last: EnterKeyFunction starts the car only once battery and fuel are in.
    return {
        {"cut the attic fan's wire", "Cutter", "CutWire", "Lock"},
        {"fit the battery", "Battery", "CarEngine", "Lock"},
        {"fill the fuel", "FuelCan", "Fuel", "Lock"},
        {"take the car key", "CarKey", "EnterCar", "Use"},
    };
}

}  // namespace autoplay
