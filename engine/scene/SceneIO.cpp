#include "engine/scene/SceneIO.h"

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

#include <map>

namespace engine::SceneIO {

struct Builder {
    World& world;
    IdMode mode;
    ReadContext ctx;
    std::map<std::uint32_t, GameObject*> ids;

    struct PendingFields {
        Component* component;
        const Json* fields;
        std::string object;
    };
    std::vector<PendingFields> pending;

    void ReadTransform(GameObject& o, const Json& j) {
        Transform& t = o.GetTransform();
        if (j.contains("position")) {
            ctx.field = "position";
            Vec3 p = t.LocalPosition();
            Codec<Vec3>::Read(j["position"], p, ctx);
            t.SetLocalPosition(p);
        }
        if (j.contains("rotation") || j.contains("euler")) {
            Quat q = t.LocalRotation();
            if (j.contains("rotation")) {
                ctx.field = "rotation";
                Codec<Quat>::Read(j["rotation"], q, ctx);
            } else {
                ctx.field = "euler";
                Codec<Quat>::Read(Json{{"euler", j["euler"]}}, q, ctx);
            }
            t.SetLocalRotation(q);
        }
        if (j.contains("scale")) {
            ctx.field = "scale";
            Vec3 s = t.LocalScale();
            Codec<Vec3>::Read(j["scale"], s, ctx);
            t.SetLocalScale(s);
        }
        ctx.field.clear();
    }

    GameObject* BuildObject(const Json& j, Transform* parent) {
        ctx.object.clear();
        ctx.objectId = 0;
        ctx.component.clear();
        ctx.field.clear();
        if (!j.is_object()) {
            ctx.Fail("an object entry must be a JSON object");
            return nullptr;
        }
        std::string name = j.value("name", std::string("GameObject"));
        if (j.contains("name") && !j["name"].is_string()) {
            ctx.field = "name";
            ctx.Fail("expected a string");
            name = "GameObject";
        }
        ctx.object = name;
        GameObject* o = world.CreateObject(name, parent);
        ctx.objectId = o->Id();

        if (j.contains("id")) {
            if (!j["id"].is_number_unsigned() || j["id"].get<std::uint32_t>() == 0) {
                ctx.field = "id";
                ctx.Fail("expected a positive whole number");
            } else {
                std::uint32_t fileId = j["id"].get<std::uint32_t>();
                if (ids.count(fileId)) {
                    ctx.field = "id";
                    ctx.Fail("id " + std::to_string(fileId) + " is used twice; references go to the first");
                } else {
                    ids[fileId] = o;
                    if (mode == IdMode::Scene) {
                        o->id_ = 0;  // so that it does not find itself holding the id
                        o->id_ = world.ReserveId(fileId);
                        ctx.objectId = o->Id();
                    }
                }
            }
            ctx.field.clear();
        }
        if (j.contains("tag")) {
            if (j["tag"].is_string()) o->SetTag(j["tag"].get<std::string>());
            else { ctx.field = "tag"; ctx.Fail("expected a string"); }
        }
        if (j.contains("layer")) {
            const Json& l = j["layer"];
            int layer = l.is_string() ? Layers::NameToLayer(l.get<std::string>())
                        : l.is_number_integer() ? l.get<int>() : -1;
            if (layer < 0 || layer > 31) { ctx.field = "layer"; ctx.Fail("unknown layer " + l.dump()); }
            else o->SetLayer(layer);
        }
        if (j.contains("active")) {
            if (j["active"].is_boolean()) o->activeSelf_ = j["active"].get<bool>();
            else { ctx.field = "active"; ctx.Fail("expected true or false"); }
        }
        if (j.value("kept", false)) o->kept_ = true;
        ctx.field.clear();
        ReadTransform(*o, j);

        if (j.contains("components")) {
            if (!j["components"].is_array()) {
                ctx.Fail("\"components\" must be a list");
            } else {
                for (const Json& cj : j["components"]) AddComponent(*o, cj);
            }
        }
        if (j.contains("children")) {
            if (!j["children"].is_array()) {
                ctx.Fail("\"children\" must be a list");
            } else {
                for (const Json& child : j["children"]) {
                    BuildObject(child, &o->GetTransform());
                    ctx.object = name;
                    ctx.objectId = o->Id();
                }
            }
        }
        return o;
    }

    void AddComponent(GameObject& o, const Json& cj) {
        ctx.component.clear();
        ctx.field.clear();
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
            ctx.Fail("a component entry needs a \"type\"");
            return;
        }
        std::string type = cj["type"].get<std::string>();
        const TypeInfo* info = Registry::Get().Find(type);
        if (!info || !info->create) {
            ctx.Fail("unknown component type '" + type + "'");
            return;
        }
        ctx.component = type;
        Component* c = o.AddComponent(type);
        if (cj.contains("enabled")) {
            if (cj["enabled"].is_boolean()) c->enabled_ = cj["enabled"].get<bool>();
            else { ctx.field = "enabled"; ctx.Fail("expected true or false"); }
        }
        if (cj.contains("fields")) pending.push_back({c, &cj["fields"], o.Name()});
        ctx.component.clear();
        ctx.field.clear();
    }

    // Fields are read once every object exists, so references within the file resolve.
    void ReadFields() {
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
        ctx.resolve = [this](std::uint32_t id) -> GameObject* {
            if (auto it = ids.find(id); it != ids.end()) return it->second->IsAlive() ? it->second : nullptr;
            if (mode == IdMode::Clone) return world.FindById(id);
            return nullptr;
        };
        for (auto& fix : ctx.fixups) fix();
        ctx.fixups.clear();
    }
};

namespace {

Json DumpObjectWith(const GameObject& o, WriteContext& w) {
    Json j = Json::object();
    j["id"] = o.Id();
    j["name"] = o.Name();
    j["tag"] = o.Tag();
    std::string layer = Layers::LayerToName(o.Layer());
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

BuildResult Build(World& world, const Json& objects, Transform* parent, const std::string& file, IdMode mode) {
    BuildResult result;
    Builder b{world, mode, {}, {}, {}};
    b.ctx.file = file;
    if (!objects.is_array()) {
        b.ctx.Fail("\"objects\" must be a list");
        result.errors = b.ctx.errors;
        result.problems = std::move(b.ctx.problems);
        return result;
    }
    world.BeginBuild();
    for (const Json& j : objects)
        if (GameObject* o = b.BuildObject(j, parent)) result.roots.push_back(o);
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
    for (auto& [key, value] : scene.items()) {
        out[key] = value;
        if (key == "settings") out["time"] = clock;
    }
    return Files::WriteAtomic(path, out.dump(2) + "\n", error);
}

}  // namespace engine::SceneIO
