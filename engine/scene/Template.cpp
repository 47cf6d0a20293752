/*
 * Hands out named object hierarchies, read from template files and cached by name. A Template is a
 * light handle on shared, constant data, so copies are cheap and an empty handle stands for no
 * template. The codec writes just the name and goes back through Load when the field is read.
 */
#include "engine/scene/Template.h"

#include "engine/platform/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneIO.h"

#include <map>

namespace engine {

namespace {
std::map<std::string, Template>& Cache() {
    static std::map<std::string, Template> cache;
    return cache;
}
// Static, so Object() can return a reference for an empty template too.
const Json& EmptyJson() {
    static const Json empty = Json::object();
    return empty;
}
const std::string& EmptyName() {
    static const std::string empty;
    return empty;
}
}  // namespace

Template Template::FromJson(std::string name, Json object) {
    Template t;
    t.data_ = std::make_shared<const Data>(Data{std::move(name), std::move(object)});
    return t;
}

Template Template::Load(const std::string& name, std::string* error) {
    auto& cache = Cache();
    // Only templates that loaded are in the cache, so a hit needs no name check. A failed load is
    // not remembered and is tried again next time.
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    if (!Assets::IsPlainName(name)) {
        const std::string text = fmt::format("Template '{}' is not a plain name", name);
        if (error) *error = text;
        else Log::Error(text);
        return Template();
    }
    const std::string path = Assets::Path("templates/" + name + ".json");
    std::string why;
    auto json = SceneIO::ReadFile(path, &why);
    if (json && json->contains("object") && (*json)["object"].is_object()) {
        Template t = FromJson(name, (*json)["object"]);
        cache[name] = t;
        return t;
    }
    if (json) why = path + " holds no \"object\"";
    const std::string text = fmt::format("Template '{}': {}", name, why);
    if (error) *error = text;
    else Log::Error(text);
    return Template();
}

// Templates already handed out stay valid, since each shares ownership of its data.
void Template::ClearCache() { Cache().clear(); }

const std::string& Template::Name() const { return data_ ? data_->name : EmptyName(); }
const Json& Template::Object() const { return data_ ? data_->object : EmptyJson(); }

Json Codec<Template>::Write(const Template& v, WriteContext&) {
    if (!v.Valid()) return nullptr;
    return Json{{"template", v.Name()}};
}

void Codec<Template>::Read(const Json& j, Template& v, ReadContext& r) {
    if (j.is_null()) {
        v = Template();
        return;
    }
    std::string name;
    if (!j.is_object() || !j.contains("template")) {
        r.Fail("expected null or {\"template\": name}");
        return;
    }
    // An unreadable name leaves `v` as it was, while a failed load below makes it empty.
    if (!ReadMember(j, "template", name, r)) return;
    // One line for a template that cannot be had, with the reason, rather than two.
    std::string why;
    v = Template::Load(name, &why);
    if (!v.Valid()) r.Fail(why);
}

}  // namespace engine
