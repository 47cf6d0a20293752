#pragma once
// The rooms of a building and the openings between them, for the renderer: a view inside a
// room draws only the rooms it sees through the openings (doors, arches, windows, holes in
// floors and ceilings), so walls of other rooms and storeys cost nothing. Boxes are in world
// coordinates (the object's transform is not applied). Written with the house by
// tools/house_scene.py from the floor plan.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"

#include <string>
#include <vector>

namespace engine {

struct RoomBoxEntry {
    int room = 0;  // index into the rooms' names
    Vec3 min{0}, max{0};
    static void Reflect(Fields<RoomBoxEntry>& f) {
        f.Field("room", &RoomBoxEntry::room).Field("min", &RoomBoxEntry::min).Field("max", &RoomBoxEntry::max);
    }
};

// An opening as a thin box in the wall, floor or ceiling it goes through; `to` -1 is the
// outside.
struct PortalEntry {
    int from = 0, to = -1;
    Vec3 min{0}, max{0};
    static void Reflect(Fields<PortalEntry>& f) {
        f.Field("from", &PortalEntry::from)
            .Field("to", &PortalEntry::to)
            .Field("min", &PortalEntry::min)
            .Field("max", &PortalEntry::max);
    }
};

class RoomPortals : public Component {
public:
    std::vector<std::string> rooms;  // names, for people reading the scene
    std::vector<RoomBoxEntry> boxes;
    std::vector<PortalEntry> portals;

    static void Reflect(TypeBuilder<RoomPortals>& t) {
        t.Field("rooms", &RoomPortals::rooms).Field("boxes", &RoomPortals::boxes).Field("portals", &RoomPortals::portals);
    }
};

}  // namespace engine
