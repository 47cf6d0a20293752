/*
 * Turns JSON object lists into live objects in a World and writes live objects back as JSON in the
 * same form. Build works in two passes over one Builder: the first creates objects, transforms,
 * models and components depth first, the second reads the component fields and then settles
 * references between objects. Both passes share one ReadContext, whose object, component and field
 * say where a problem lies, so the code resets them at each step. Dumping walks down from an
 * object through its living children. ReadFile only parses and checks the outer shape; it builds
 * nothing.
 */
#include "engine/scene/SceneIO.h"

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/scene/ModelPlacer.h"

#include <algorithm>
#include <deque>
#include <map>

namespace engine::SceneIO {

// The state of one Build call. `ids` maps an id as written in the JSON to the object made for it,
// whose id in the world may be a different one in Template and Clone mode.
struct Builder {
    World& world;
    IdMode mode;
    ReadContext ctx;
    std::map<std::uint32_t, GameObject*> ids;

    // `fields` points into the JSON given to Build or into modelComponents, so neither may change
    // until ReadFields has run.
    struct PendingFields {
        Component* component;
        const Json* fields;
        std::string object;
    };
    std::vector<PendingFields> pending;
    std::vector<GameObject*> modelNodes;  // made by "model" members, not yet claimed by an entry
    // A deque because push_back leaves references to its existing elements valid; a vector could
    // move them and break the pointers held in `pending`.
    std::deque<Json> modelComponents;     // kept until their fields are read

    // A failure does not return early: the lines below then work on whatever the placer left in
    // `placed`, which is nothing if it was not called.
    void PlaceModel(GameObject& o, const Json& model) {
        ctx.field = "model";
        const ModelPlacer placer = GetModelPlacer();
        PlacedModel placed;
        std::string error;
        if (!model.is_string()) ctx.Fail("expected a model name");
        else if (!placer) ctx.Fail("no model reader is installed");
        else if (!placer(o, model.get<std::string>(), placed, error)) ctx.Fail(error);
        ctx.field.clear();
        modelNodes.insert(modelNodes.end(), placed.nodes.begin(), placed.nodes.end());
        for (std::size_t i = 0; i < placed.components.size(); ++i) {
            auto& [object, entry] = placed.components[i];
            // The entry is moved to modelComponents first, since AddComponent keeps a pointer to
            // its "fields" and `placed` is gone once this method returns.
            modelComponents.push_back(std::move(entry));
            AddComponent(*object, modelComponents.back(), i);
        }
    }

    // The model node under `parent` that a child entry of that name adds to, if any.
    GameObject* ClaimModelNode(GameObject& parent, const Json& entry) {
        if (modelNodes.empty() || !entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) return nullptr;
        const std::string& name = entry["name"].get_ref<const std::string&>();
        // Only direct children of `parent` match, so an equal name deeper in the model is not
        // taken by mistake.
        auto it = std::find_if(modelNodes.begin(), modelNodes.end(), [&](GameObject* n) {
            return n->GetTransform().Parent() == &parent.GetTransform() && n->Name() == name;
        });
        if (it == modelNodes.end()) return nullptr;
        GameObject* node = *it;
        // A claimed node leaves the list. With two nodes named "Wheel" under one parent, the first
        // entry of that name gets the first node and the second entry the other.
        modelNodes.erase(it);
        return node;
    }

    // Each part is read over the present local value, and a part the JSON lacks is left alone. An
    // entry that adds to a model node thus keeps the node's placement except where it says
    // otherwise.
    void ReadTransform(GameObject& o, const Json& j) {
        Transform& t = o.GetTransform();
        if (auto it = j.find("position"); it != j.end()) {
            FieldScope scope(ctx, "position");
            Vec3 p = t.LocalPosition();
            Codec<Vec3>::Read(*it, p, ctx);
            t.SetLocalPosition(p);
        }
        if (auto it = j.find("rotation"); it != j.end()) {
            FieldScope scope(ctx, "rotation");
            Quat q = t.LocalRotation();
            Codec<Quat>::Read(*it, q, ctx);
            t.SetLocalRotation(q);
        } else if (auto e = j.find("euler"); e != j.end()) {
            // Reached only without a "rotation", which wins when an entry has both. The angles are
            // wrapped in an object of their own because that is the form handed to the Quat codec.
            FieldScope scope(ctx, "euler");
            Quat q = t.LocalRotation();
            Codec<Quat>::Read(Json{{"euler", *e}}, q, ctx);
            t.SetLocalRotation(q);
        }
        if (auto it = j.find("scale"); it != j.end()) {
            FieldScope scope(ctx, "scale");
            Vec3 s = t.LocalScale();
            Codec<Vec3>::Read(*it, s, ctx);
            t.SetLocalScale(s);
        }
    }

    // An entry of "objects" or "children" (told as `list[index]` of the current object).
    GameObject* BuildEntry(const Json& j, Transform* parent, const char* list, std::size_t index,
                           GameObject* into = nullptr) {
        // Checked before BuildObject resets the context, so the problem is reported against the
        // object that holds the list.
        if (!j.is_object()) {
            FieldScope entries(ctx, list);
            FieldScope at(ctx, index);
            ctx.Fail("an object entry must be a JSON object");
            return nullptr;
        }
        return BuildObject(j, parent, into);
    }

    // A new object, or with `into` the model node the entry adds to.
    GameObject* BuildObject(const Json& j, Transform* parent, GameObject* into = nullptr) {
        // The context still describes whatever was handled before; without this a problem in
        // "name" itself would be blamed on that object.
        ctx.object.clear();
        ctx.objectId = 0;
        ctx.component.clear();
        ctx.field.clear();
        std::string name = "GameObject";
        ReadMember(j, "name", name, ctx);
        ctx.object = name;
        // A claimed node already has this name and parent, as ClaimModelNode matched on both, so
        // neither is set again.
        GameObject* o = into ? into : world.CreateObject(name, parent);
        ctx.objectId = o->Id();

        std::uint32_t fileId = 0;
        if (ReadMember(j, "id", fileId, ctx, Within<std::uint32_t>(1, UINT32_MAX))) {
            FieldScope scope(ctx, "id");
            // The object is built even when its id is a duplicate. In Scene mode with two entries
            // of id 7, the first becomes 7, the second keeps the id it got on creation, and a
            // reference to 7 finds the first.
            if (ids.count(fileId)) {
                ctx.Fail("id " + std::to_string(fileId) + " is used twice; references go to the first");
            } else {
                ids[fileId] = o;
                if (mode == IdMode::Scene) world.GiveId(*o, fileId);
                // Read again because GiveId has just changed the id in Scene mode; later problems
                // should carry the final one.
                ctx.objectId = o->Id();
            }
        }
        std::string tag;
        if (ReadMember(j, "tag", tag, ctx)) o->SetTag(tag);
        if (auto l = j.find("layer"); l != j.end()) {
            FieldScope scope(ctx, "layer");
            // A layer is a number from 0 to 31 or a name. The -1 stays for a value that is
            // neither, such as true or a list, so it ends in the same failure as an unknown name.
            int layer = -1;
            if (l->is_number()) {
                if (ReadValue(*l, layer, ctx, Within(0, 31))) o->SetLayer(layer);
            } else {
                if (l->is_string()) layer = Layers::NameToLayer(l->get_ref<const std::string&>());
                if (layer >= 0) o->SetLayer(layer);
                else ctx.Fail("unknown layer " + l->dump());
            }
        }
        ReadMember(j, "active", o->activeSelf_, ctx);
        ReadMember(j, "kept", o->kept_, ctx);
        ReadTransform(*o, j);
        // Must come before "children", whose entries may claim the nodes the model makes.
        // Components that come with the model are thereby added ahead of those the entry lists.
        if (j.contains("model")) PlaceModel(*o, j["model"]);

        if (const Json* components = ListMember(j, "components", ctx))
            for (std::size_t i = 0; i < components->size(); ++i) AddComponent(*o, (*components)[i], i);
        if (const Json* children = ListMember(j, "children", ctx)) {
            for (std::size_t i = 0; i < children->size(); ++i) {
                const Json& child = (*children)[i];
                BuildEntry(child, &o->GetTransform(), "children", i, ClaimModelNode(*o, child));
                // Building the child left the context on it or on something below it. Pointing it
                // back here keeps a later bad entry in this list from being blamed on a sibling.
                ctx.object = name;
                ctx.objectId = o->Id();
                ctx.component.clear();
                ctx.field.clear();
            }
        }
        return o;
    }

    // Adds the component at once but only queues its fields. An entry that is not an object, lacks
    // a usable "type" or names an unknown type is reported and skipped, and the list goes on.
    void AddComponent(GameObject& o, const Json& cj, std::size_t index) {
        ctx.component.clear();
        ctx.field.clear();
        std::string type;
        {
            // Until the type is known, a problem can only be placed by its index in the list.
            // These scopes end with the block, and from then on ctx.component does that job.
            FieldScope entry(ctx, "components");
            FieldScope at(ctx, index);
            if (!cj.is_object()) {
                ctx.Fail("a component entry needs a \"type\"");
                return;
            }
            if (!ReadRequired(cj, "type", type, ctx)) return;
            const TypeInfo* info = Registry::Get().Find(type);
            if (!info || !info->create) {
                ctx.Fail("unknown component type '" + type + "'");
                return;
            }
        }
        ctx.component = type;
        Component* c = o.AddComponent(type);
        ReadMember(cj, "enabled", c->enabled_, ctx);
        if (auto fields = cj.find("fields"); fields != cj.end()) pending.push_back({c, &*fields, o.Name()});
        ctx.component.clear();
    }

    // Fields are read once every object exists, so references within the file resolve.
    void ReadFields() {
        // The context is rebuilt for each item from what was saved, since by now it no longer
        // matches the component being read.
        for (auto& p : pending) {
            ctx.object = p.object;
            ctx.objectId = p.component->GetGameObject().Id();
            ctx.component = p.component->Type()->name;
            ctx.field.clear();
            ReadRecord(p.component->Type()->fields, p.component->Type()->self(p.component), *p.fields, ctx);
        }
        ctx.object.clear();
        ctx.objectId = 0;
        ctx.component.clear();
        ctx.field.clear();
        // Ids from the JSON win over ids in the world. Cloning an object 7 that refers to 7 and 9
        // gives the copy for 7 and the live object for 9. If the object made for an id has died
        // since, the answer is null, with no fallback to the world.
        ctx.resolve = [this](std::uint32_t id) -> GameObject* {
            if (auto it = ids.find(id); it != ids.end()) return it->second->IsAlive() ? it->second : nullptr;
            if (mode == IdMode::Clone) return world.FindById(id);
            return nullptr;
        };
        // Runs after every record is read and `resolve` is in place, so the order of objects in
        // the JSON does not matter to references.
        for (auto& fix : ctx.fixups) fix();
        ctx.fixups.clear();
    }
};

namespace {

// Writes the form BuildObject reads. The ids are those of the live world, which is what lets a
// dump built in Clone mode refer back to live objects.
Json DumpObjectWith(const GameObject& o, WriteContext& w) {
    Json j = Json::object();
    j["id"] = o.Id();
    j["name"] = o.Name();
    j["tag"] = o.Tag();
    std::string layer = Layers::LayerToName(o.Layer());
    // A layer without a name is written as its number, which BuildObject accepts too, so it
    // survives the round trip.
    if (layer.empty()) j["layer"] = o.Layer();
    else j["layer"] = layer;
    j["active"] = o.ActiveSelf();
    if (o.KeptAcrossLoads()) j["kept"] = true;
    const Transform& t = o.GetTransform();
    j["position"] = Codec<Vec3>::Write(t.LocalPosition(), w);
    j["rotation"] = Codec<Quat>::Write(t.LocalRotation(), w);
    j["scale"] = Codec<Vec3>::Write(t.LocalScale(), w);
    Json comps = Json::array();
    for (auto& c : o.Components()) {
        if (!c->IsAlive() || !c->Type()) continue;  // unregistered types cannot be written
        Json cj = Json::object();
        cj["type"] = c->Type()->name;
        cj["enabled"] = c->Enabled();
        Json fields = Json::object();
        WriteRecord(c->Type()->fields, c->Type()->self(const_cast<Component*>(c.get())), fields, w);
        cj["fields"] = std::move(fields);
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    Json children = Json::array();
    for (Transform* child : t.Children())
        if (child->GetGameObject().IsAlive()) children.push_back(DumpObjectWith(child->GetGameObject(), w));
    j["children"] = std::move(children);
    return j;
}

}  // namespace

namespace {
// The largest id in a list of object entries, children included.
std::uint32_t MaxId(const Json& objects) {
    // Ids of 3 on a root and 40 on its child give 40; a list without ids gives 0, and Build then
    // reserves nothing. Malformed entries are passed over here without a report.
    std::uint32_t max = 0;
    for (const Json& j : objects) {
        if (!j.is_object()) continue;
        if (j.contains("id") && j["id"].is_number_unsigned()) max = std::max(max, j["id"].get<std::uint32_t>());
        if (j.contains("children") && j["children"].is_array()) max = std::max(max, MaxId(j["children"]));
    }
    return max;
}
}  // namespace

BuildResult Build(World& world, const Json& objects, Transform* parent, const std::string& file, IdMode mode) {
    BuildResult result;
    Builder b{world, mode, {}, {}, {}, {}, {}};
    b.ctx.file = file;
    // Returns before BeginBuild, so no world build is left open.
    if (!objects.is_array()) {
        b.ctx.Fail("\"objects\" must be a list");
        result.errors = b.ctx.errors;
        result.problems = std::move(b.ctx.problems);
        return result;
    }
    // Objects made for model nodes take ids above the file's own, so they never take one an
    // entry further on asks for.
    if (mode == IdMode::Scene)
        if (const std::uint32_t max = MaxId(objects)) world.ReserveId(max);
    world.BeginBuild();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // A root entry that is not an object fails before BuildObject clears the context, and
        // would otherwise be reported against the root built before it.
        b.ctx.object.clear();
        b.ctx.objectId = 0;
        if (GameObject* o = b.BuildEntry(objects[i], parent, "objects", i)) result.roots.push_back(o);
    }
    // Must stay ahead of EndBuild, so that the build closes on components whose fields and
    // references are filled in.
    b.ReadFields();
    world.EndBuild();
    result.errors = b.ctx.errors;
    result.problems = std::move(b.ctx.problems);
    return result;
}

Json DumpObject(const GameObject& object) {
    WriteContext w;
    return DumpObjectWith(object, w);
}

Json DumpScene(const World& world) {
    WriteContext w;
    Json scene = Json::object();
    scene["name"] = world.SceneName();
    scene["settings"] = world.SceneSettings();
    Json objects = Json::array();
    // Only living roots are picked; the rest is reached through their children. Listing every
    // object would write a child twice, once inside its parent and once on its own.
    for (auto& o : world.Objects())
        if (o->IsAlive() && !o->GetTransform().Parent()) objects.push_back(DumpObjectWith(*o, w));
    scene["objects"] = std::move(objects);
    return scene;
}

std::optional<Json> ReadFile(const std::string& path, std::string* error) {
    std::string readError;
    auto text = Files::ReadAll(path, &readError);
    if (!text) {
        if (error) *error = "Cannot read scene file " + path + ": " + readError;
        return std::nullopt;
    }
    // With exceptions turned off, the parser answers bad input with a discarded value, which the
    // next check looks for.
    Json json = Json::parse(*text, nullptr, false);
    if (json.is_discarded()) {
        if (error) *error = "Scene file " + path + " is not valid JSON";
        return std::nullopt;
    }
    if (!json.is_object()) {
        if (error) *error = "Scene file " + path + " must hold a JSON object";
        return std::nullopt;
    }
    return json;
}

bool WriteFile(const World& world, const std::string& path, std::string* error) {
    Json scene = DumpScene(world);
    // Where the clock stood, so a run's dump shows a frozen game (time scale 0) or how far
    // the run got. Loading ignores it: a scene always starts at time 0 with scale 1.
    const TimeState& time = world.GetTime();
    Json clock = {{"timeScale", FloatToJson(time.timeScale)},
                  {"gameTime", time.gameTime},
                  {"frameCount", time.frameCount}};
    Json out = Json::object();
    // Copied member by member so that "time" goes in directly after "settings".
    for (auto& [key, value] : scene.items()) {
        out[key] = value;
        if (key == "settings") out["time"] = clock;
    }
    return Files::WriteAtomic(path, out.dump(2) + "\n", error);
}

}  // namespace engine::SceneIO
