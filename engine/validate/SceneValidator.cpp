#include "engine/validate/SceneValidator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Layout.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A marker is judged by what stands on it: the probe sits just above its position, so a
// spawn point on a floor is clear of that floor and one sunk in a wall is not.
constexpr float ProbeRadius = 0.05f;
constexpr float ProbeLift = 0.1f;

bool Under(const GameObject& o, const GameObject& root) {
    for (const Transform* t = &o.GetTransform(); t; t = t->Parent())
        if (&t->GetGameObject() == &root) return true;
    return false;
}

bool UnderAny(const GameObject& o, const std::vector<GameObject*>& roots) {
    return std::any_of(roots.begin(), roots.end(), [&](const GameObject* r) { return r && Under(o, *r); });
}

bool IsUi(const GameObject& o) {
    for (const Transform* t = &o.GetTransform(); t; t = t->Parent())
        if (t->GetGameObject().GetComponent<RectTransform>()) return true;
    return false;
}

bool IsSolid(const Collider& c) { return c.IsAlive() && c.Enabled() && !c.IsTrigger(); }

// Scenery: a solid that no body and no controller moves.
bool IsStaticSolid(const Collider& c) {
    return IsSolid(c) && !c.AttachedRigidbody() && !dynamic_cast<const CharacterController*>(&c);
}

// A fixture with a body of its own (a solid collider, or a shape drawn on it or its parts,
// such as a door leaf hung on its jamb) may touch the walls; a bare marker may not.
bool HasOwnBody(const GameObject& o) {
    const std::vector<Collider*> colliders = o.GetComponents<Collider>();
    if (std::any_of(colliders.begin(), colliders.end(), [](const Collider* c) { return IsSolid(*c); })) return true;
    return !o.GetComponentsInChildren<MeshRenderer>(true).empty();
}

// "Levels/Level_2/PlayerSpawn (id 321)": names from the root, and the id.
std::string DescribeObject(const GameObject& object) {
    std::string path;
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
        path = t->GetGameObject().Name() + (path.empty() ? "" : "/" + path);
    return fmt::format("{} (id {})", path, object.Id());
}

std::string Line(const GameObject& o, const std::string& message) { return DescribeObject(o) + ": " + message; }

class Checks {
public:
    Checks(World& world, ValidationReport& report) : world_(world), report_(report) {}

    void LoadProblems(const std::vector<LogLine>& logged) {
        // Lines of the file's own errors carry their object; anything else logged while
        // the scene was built and woken stands as it was logged.
        const std::vector<ReadProblem>& read = world_.LoadProblems();
        std::size_t next = 0;
        for (const LogLine& line : logged) {
            if (line.level == LogLevel::Info) continue;
            if (next < read.size() && line.text == read[next].text) {
                const ReadProblem& p = read[next++];
                const GameObject* o = p.objectId ? world_.FindById(p.objectId) : nullptr;
                Problem(o ? Line(*o, p.detail) : p.text);
            } else {
                Problem(line.text);
            }
        }
    }

    void Lookups() {
        struct Need {
            Lookup lookup;
            const Component* by;
        };
        std::vector<Need> needs;
        for (const auto& o : world_.Objects()) {
            if (!o->IsAlive()) continue;
            for (const auto& c : o->Components()) {
                if (!c->IsAlive() || !c->Type()) continue;
                for (const Lookup& l : c->Type()->lookups) {
                    auto same = std::find_if(needs.begin(), needs.end(), [&](const Need& n) {
                        return n.lookup.by == l.by && n.lookup.key == l.key && n.lookup.type == l.type;
                    });
                    if (same == needs.end()) needs.push_back({l, c.get()});
                    else if (l.expect == Lookup::Expect::One) same->lookup.expect = Lookup::Expect::One;
                }
            }
        }
        for (const Need& need : needs) CheckLookup(need.lookup, *need.by);
    }

    void Places() {
        for (const auto& o : world_.Objects()) {
            if (!o->IsAlive()) continue;
            for (const auto& c : o->Components())
                if (c->IsAlive() && c->Type() && c->Type()->places) c->Type()->places(*c, places_);
        }
        // Floors are the ground the mesh is laid on, not places to go to.
        for (const auto& o : world_.Objects())
            if (o->IsAlive() && o->Tag() != "Untagged" && o->Tag() != "Floor" && !IsUi(*o) &&
                !UnderAny(*o, places_.notPlaces))
                fixtures_.push_back(o.get());
    }

    // Where a place is walked up to: its origin, and for a fixture with a solid collider of its
    // own also the middle of each side of the collider's bounds, a shoulder's width out (a door
    // leaf hung on its hinge in the wall is reached from the room, whatever side its origin
    // lies nearer to).
    static std::vector<Vec3> Approaches(const GameObject& g) {
        std::vector<Vec3> points{g.GetTransform().Position()};
        for (const Collider* c : g.GetComponents<Collider>()) {
            if (!IsSolid(*c)) continue;
            std::vector<glm::vec3> triangles;
            c->AppendWorldTriangles(triangles);
            if (triangles.empty()) continue;
            Vec3 lo = triangles.front(), hi = triangles.front();
            for (const glm::vec3& v : triangles) {
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
            const Vec3 mid = (lo + hi) * 0.5f;
            const float out = 0.3f;
            points.push_back(Vec3(lo.x - out, mid.y, mid.z));
            points.push_back(Vec3(hi.x + out, mid.y, mid.z));
            points.push_back(Vec3(mid.x, mid.y, lo.z - out));
            points.push_back(Vec3(mid.x, mid.y, hi.z + out));
        }
        return points;
    }

    void Reachability() {
        const NavigationSystem* nav = NavigationSystem::Of(world_);
        if (!nav || !nav->HasNavMesh()) {
            Note("the scene has no navigation mesh (nothing walkable): reachability not checked");
            return;
        }
        if (places_.spawns.empty()) {
            Note("no component names a player spawn point: reachability not checked");
            return;
        }
        const Vec3 reach(ReachAcross, ReachUpDown, ReachAcross);
        // A place is walked up to from the ground under it or beside it, never from the top
        // of the furniture it stands in (a wardrobe's roof, a well's cover): the search for a
        // fixture's ground reaches ReachUpDown down but only a step up.
        const float step = 0.3f;
        const float below = (ReachUpDown - step) / 2;
        const Vec3 under(ReachAcross, (ReachUpDown + step) / 2, ReachAcross);
        const std::string noGround =
            fmt::format("no walkable ground within {} m across and {} m up or down", ReachAcross, ReachUpDown);
        struct Target {
            GameObject* object;
            std::vector<std::string> from;  // the spawns it cannot be reached from
        };
        std::vector<Target> targets;
        std::vector<GameObject*> offMesh;
        for (const SpawnPlaces& s : places_.spawns) {
            if (!s.spawn || !s.spawn->IsAlive()) continue;
            Vec3 start;
            if (!nav->SamplePosition(s.spawn->GetTransform().Position(), reach, start)) {
                Problem(Line(*s.spawn, "the player's spawn point of " + s.label + " has " + noGround));
                continue;
            }
            std::vector<GameObject*> goals = s.markers;
            for (GameObject* f : fixtures_)
                if (!UnderAny(*f, s.absent)) goals.push_back(f);
            for (GameObject* g : goals) {
                if (!g || !g->IsAlive() || g == s.spawn) continue;
                bool onMesh = false, reached = false;
                for (const Vec3& at : Approaches(*g)) {
                    Vec3 end;
                    if (!nav->SamplePosition(at - Vec3(0, below, 0), under, end)) continue;
                    onMesh = true;
                    NavMeshPath path;
                    if ((reached = nav->CalculatePath(start, end, path))) break;
                }
                if (!onMesh) {
                    if (std::find(offMesh.begin(), offMesh.end(), g) == offMesh.end()) offMesh.push_back(g);
                    continue;
                }
                if (reached) continue;
                auto t = std::find_if(targets.begin(), targets.end(), [&](const Target& x) { return x.object == g; });
                if (t == targets.end()) t = targets.insert(targets.end(), Target{g, {}});
                t->from.push_back(s.label + "'s spawn " + DescribeObject(*s.spawn));
            }
        }
        const std::string noGroundNear = fmt::format("no walkable ground within {} m across, {} m down or {} m up",
                                                     ReachAcross, ReachUpDown, step);
        for (GameObject* g : offMesh) Problem(Line(*g, noGroundNear));
        for (const Target& t : targets) {
            std::string from;
            for (const std::string& f : t.from) from += (from.empty() ? "" : ", ") + f;
            Problem(Line(*t.object, "cannot be reached on the navigation mesh from " + from));
        }
    }

    void InsideWalls() {
        struct Marker {
            GameObject* object;
            const std::vector<GameObject*>* absent;  // colliders there are gone when it matters
        };
        std::vector<Marker> markers;
        auto add = [&](GameObject* o, const std::vector<GameObject*>* absent) {
            if (!o || !o->IsAlive() || HasOwnBody(*o)) return;
            if (std::none_of(markers.begin(), markers.end(), [&](const Marker& m) { return m.object == o; }))
                markers.push_back({o, absent});
        };
        for (const SpawnPlaces& s : places_.spawns) {
            add(s.spawn, &s.absent);
            for (GameObject* m : s.markers) add(m, &s.absent);
        }
        for (GameObject* f : fixtures_) add(f, nullptr);

        PhysicsSystem& physics = PhysicsSystem::Of(world_);
        for (const Marker& m : markers) {
            const Vec3 probe = m.object->GetTransform().Position() + Vec3(0, ProbeLift, 0);
            for (Collider* c : physics.OverlapSphere(probe, ProbeRadius, Layers::Everything, false)) {
                const GameObject& wall = c->GetGameObject();
                // A fixture's own parts may well enclose its origin.
                if (!IsStaticSolid(*c) || Under(wall, *m.object) || (m.absent && UnderAny(wall, *m.absent))) continue;
                Problem(Line(*m.object, "stands inside the solid collider of " + DescribeObject(wall)));
                break;
            }
        }
    }

    void Lights() {
        for (Light* light : world_.FindObjectsOfType<Light>(true)) {
            const GameObject& o = light->GetGameObject();
            const bool ranged = light->type == LightType::Point || light->type == LightType::Spot;
            const char* kind = light->type == LightType::Point ? "point" : light->type == LightType::Spot ? "spot" : "directional";
            if (ranged && !(std::isfinite(light->range) && light->range > 0))
                Problem(Line(o, fmt::format("{} light has range {} (needs more than 0)", kind, light->range)));
            if (light->type == LightType::Spot && !(light->spotAngle > 0 && light->spotAngle < 180))
                Problem(Line(o, fmt::format("spot light has spot angle {} (needs more than 0 and less than 180)",
                                            light->spotAngle)));
            if (!(light->intensity >= 0))
                Problem(Line(o, fmt::format("{} light has intensity {} (needs 0 or more)", kind, light->intensity)));
        }
    }

private:
    void Problem(std::string line) { report_.problems.push_back(std::move(line)); }
    void Note(std::string line) { report_.notes.push_back(std::move(line)); }

    void CheckLookup(const Lookup& l, const Component& by) {
        std::string typeName = "component";
        for (const auto& t : Registry::Get().Types())
            if (l.by == Lookup::By::Type && t->type == l.type) typeName = t->name;
        const std::string what = l.by == Lookup::By::Tag    ? "an object tagged \"" + l.key + "\""
                                 : l.by == Lookup::By::Name ? "an object named \"" + l.key + "\""
                                                            : "a " + typeName;
        std::vector<GameObject*> found;
        for (const auto& o : world_.Objects()) {
            if (!o->IsAlive()) continue;
            bool match = false;
            switch (l.by) {
                case Lookup::By::Tag: match = o->CompareTag(l.key); break;
                case Lookup::By::Name: match = o->Name() == l.key; break;
                case Lookup::By::Type:
                    match = std::any_of(o->Components().begin(), o->Components().end(), [&](const auto& c) {
                        return c->IsAlive() && c->Type() && c->Type()->type == l.type;
                    });
                    break;
            }
            if (match) found.push_back(o.get());
        }
        const std::string finder = by.Type()->name + " finds " + what;
        const GameObject& holder = by.GetGameObject();
        // The finding functions see active objects only.
        const auto active = std::find_if(found.begin(), found.end(), [](const GameObject* o) { return o->ActiveInHierarchy(); });
        if (found.empty()) {
            Problem(Line(holder, finder + ", and the scene has none"));
        } else if (active == found.end()) {
            Problem(Line(holder, finder + ", and none is active (" + DescribeObject(*found.front()) + " is not)"));
        }
        if (l.expect != Lookup::Expect::One || found.size() < 2) return;
        for (std::size_t i = 1; i < found.size(); ++i)
            Problem(Line(*found[i], "a second " + what.substr(what.find(' ') + 1) + ": " + finder +
                                        " and expects exactly one; the first is " + DescribeObject(*found.front())));
    }

    World& world_;
    ValidationReport& report_;
    ScenePlaces places_;
    std::vector<GameObject*> fixtures_;  // tagged scene objects that stay where the file puts them
};

}  // namespace

ValidationReport ValidateScene(World& world, const std::string& nameOrPath) {
    ValidationReport report;
    std::vector<LogLine> logged;
    {
        LogCapture capture;
        report.loaded = world.LoadSceneNow(nameOrPath);
        logged = capture.Lines();
    }
    Checks checks(world, report);
    checks.LoadProblems(logged);
    if (!report.loaded) return report;
    checks.Lookups();
    checks.Places();
    checks.Reachability();
    checks.InsideWalls();
    checks.Lights();
    return report;
}

}  // namespace engine
