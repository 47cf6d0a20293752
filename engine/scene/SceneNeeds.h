#pragma once
// What a component type declares, beside its fields, about the scene it runs in, so the
// scene validator (engine/validate) can check a scene before anyone plays it:
//
//   t.Finds(engine::Lookup::Tag("GameController"))      // exactly one object tagged so
//    .Finds(engine::Lookup::Name("SFXController"))
//    .Finds(engine::Lookup::Of<Counnter>())              // one Counnter in the scene
//    .Finds(engine::Lookup::Tag("WayPoint", engine::Lookup::Expect::AtLeastOne));
//   t.Places(&LevelPlaces);                              // void(const T&, ScenePlaces&)
//
// Lookups are what the component's code finds by tag, name or type; places are the
// spawn points it puts the player at and the markers that must be reachable from them.
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class GameObject;

struct Lookup {
    enum class By { Tag, Name, Type };
    enum class Expect { One, AtLeastOne };

    By by = By::Tag;
    std::string key;                  // the tag or the name
    std::type_index type{typeid(void)};  // By::Type: the component type
    Expect expect = Expect::One;

    static Lookup Tag(std::string tag, Expect e = Expect::One) { return {By::Tag, std::move(tag), typeid(void), e}; }
    static Lookup Name(std::string name, Expect e = Expect::One) { return {By::Name, std::move(name), typeid(void), e}; }
    template <class T>
    static Lookup Of(Expect e = Expect::One) {
        return {By::Type, {}, typeid(T), e};
    }
};

// Where the player starts, and what must be reachable from there.
struct SpawnPlaces {
    GameObject* spawn = nullptr;
    std::string label;                   // for the report, e.g. "level 2"
    std::vector<GameObject*> markers;    // places of this start only: finish points, item spots
    std::vector<GameObject*> absent;     // hierarchies that are gone when play starts here
};

struct ScenePlaces {
    std::vector<SpawnPlaces> spawns;
    // Hierarchies whose place in the file says nothing about the world: what is moved into
    // place at start (the characters, the items) and objects that only hold managers.
    std::vector<GameObject*> notPlaces;
};

}  // namespace engine
