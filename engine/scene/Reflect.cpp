/*
 * Turns JSON into field values and back, and calls component operations by name. The Registry
 * holds the type descriptions; the codecs write straight into the target's members, while a
 * ReadContext carries the current place and collects failures instead of stopping the read.
 * References other than null cannot be settled in that pass, so they are queued on the context as
 * fix-ups to run later. The context and the fields being filled must therefore stay where they are
 * until the fix-ups have run.
 */
#include "engine/scene/Reflect.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace engine {

// ---------------------------------------------------------------- contexts

std::string ReadContext::Detail() const {
    std::string d;
    if (!component.empty()) d += "component '" + component + "'";
    // Gives "component 'Door', field 'Hinge'" with both set, and no leading comma for a field
    // alone.
    if (!field.empty()) d += (d.empty() ? "" : ", ") + std::string("field '") + field + "'";
    return d;
}

void ReadContext::FailAt(std::string_view where, std::string_view message) {
    // Adds the object and detail as they stand now, which is right only while the failing value is
    // still being read.
    FailAt(objectId, std::string(where), Detail(), message);
}

void ReadContext::FailAt(std::uint32_t owner, const std::string& where, const std::string& detail,
                         std::string_view message) {
    // The base class must be named here: a plain FailAt(where, message) would pick the override
    // above and recurse without end.
    ReadPlace::FailAt(where, message);
    std::string text(where);
    text += (text.empty() ? "" : ": ") + std::string(message);
    problems.push_back({owner, detail.empty() ? std::string(message) : fmt::format("{}: {}", detail, message),
                        std::move(text)});
}

std::string ToString(const OperationArg& arg) {
    struct V {
        std::string operator()(std::monostate) const { return "none"; }
        std::string operator()(int v) const { return std::to_string(v); }
        std::string operator()(float v) const { return fmt::format("{}", v); }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        // Quoted, so that the text "1" can be told from the number 1 in a log line.
        std::string operator()(const std::string& v) const { return "\"" + v + "\""; }
    };
    return std::visit(V{}, arg);
}

// ---------------------------------------------------------------- registry

Registry& Registry::Get() {
    static Registry registry;
    return registry;
}

TypeInfo& Registry::Add(std::unique_ptr<TypeInfo> info) {
    // Each description has its own allocation, so the reference returned, which a TypeBuilder
    // holds on to, survives later growth of the list.
    types_.push_back(std::move(info));
    return *types_.back();
}

const TypeInfo* Registry::Find(std::string_view name) const {
    // With two types of the same name the first one registered is found.
    for (auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

const TypeInfo* Registry::Find(const std::type_info& type) const {
    std::type_index wanted(type);
    for (auto& t : types_)
        if (t->type == wanted) return t.get();
    return nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    // The pointer returned goes into the vector itself, so adding another field may invalidate it.
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view n) const {
    for (auto& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

namespace {
// Converts what a caller passed into what the operation takes; the integer argument of a
// button also serves operations that take a float or a flag.
bool Convert(const OperationArg& in, OperationInfo::Arg want, OperationArg& out) {
    using A = OperationInfo::Arg;
    // On success out holds exactly the kind asked for. The wrappers made by TypeBuilder rely on
    // this, since std::get throws on any other kind.
    switch (want) {
        // An operation without a parameter accepts any argument and drops it.
        case A::None: out = std::monostate{}; return true;
        case A::Int:
            // A float or a flag is refused here, not rounded or turned into 0 or 1.
            if (auto* i = std::get_if<int>(&in)) { out = *i; return true; }
            return false;
        case A::Float:
            if (auto* f = std::get_if<float>(&in)) { out = *f; return true; }
            if (auto* i = std::get_if<int>(&in)) { out = static_cast<float>(*i); return true; }
            return false;
        case A::Bool:
            if (auto* b = std::get_if<bool>(&in)) { out = *b; return true; }
            // 0 becomes false and any other number true, negative ones included.
            if (auto* i = std::get_if<int>(&in)) { out = *i != 0; return true; }
            return false;
        case A::String:
            if (auto* s = std::get_if<std::string>(&in)) { out = *s; return true; }
            return false;
    }
    return false;
}
}  // namespace

// The target must be a component of this very type or derived from it: the stored call casts it
// without a check.
bool TypeInfo::Call(Component& target, std::string_view operation, const OperationArg& arg) const {
    const OperationInfo* op = FindOperation(operation);
    if (!op) {
        Log::Error("'{}' on '{}' has no operation '{}'", name, target.Name(), operation);
        return false;
    }
    OperationArg converted;
    if (!Convert(arg, op->arg, converted)) {
        Log::Error("Operation '{}.{}' on '{}' cannot take the argument {}", name, operation, target.Name(),
                   ToString(arg));
        return false;
    }
    // Reached only when both the lookup and the conversion worked, so after false the operation
    // has not run.
    op->call(target, converted);
    return true;
}

// ---------------------------------------------------------------- values

Json FloatToJson(float v) {
    if (!std::isfinite(v)) return 0.0;  // JSON has no infinities; never written by the game
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    // Going through the short decimal text keeps files readable: 0.1f becomes the double 0.1,
    // where a direct cast would give 0.10000000149.
    return std::strtod(std::string(buf, res.ptr).c_str(), nullptr);
}

namespace {
// All or nothing: a vector with one bad part keeps its old value.
template <int N>
bool ReadFloats(const Json& j, float (&out)[N], ReadContext& r, const char* what) {
    if (!j.is_array() || j.size() != N) {
        r.Fail(std::string("expected ") + what);
        return false;
    }
    // Stops at the first bad part with out half filled, so callers read into a local array and
    // copy it only on true.
    for (std::size_t i = 0; i < N; ++i) {
        FieldScope scope(r, i);
        if (!ReadValue(j[i], out[i], r)) return false;
    }
    return true;
}
}  // namespace

Json Codec<Vec2>::Write(const Vec2& v, WriteContext&) { return Json::array({FloatToJson(v.x), FloatToJson(v.y)}); }
void Codec<Vec2>::Read(const Json& j, Vec2& v, ReadContext& r) {
    float f[2];
    if (ReadFloats(j, f, r, "[x, y]")) v = {f[0], f[1]};
}
Json Codec<Vec3>::Write(const Vec3& v, WriteContext&) {
    return Json::array({FloatToJson(v.x), FloatToJson(v.y), FloatToJson(v.z)});
}
void Codec<Vec3>::Read(const Json& j, Vec3& v, ReadContext& r) {
    float f[3];
    if (ReadFloats(j, f, r, "[x, y, z]")) v = {f[0], f[1], f[2]};
}
Json Codec<Vec4>::Write(const Vec4& v, WriteContext&) {
    return Json::array({FloatToJson(v.x), FloatToJson(v.y), FloatToJson(v.z), FloatToJson(v.w)});
}
void Codec<Vec4>::Read(const Json& j, Vec4& v, ReadContext& r) {
    float f[4];
    if (ReadFloats(j, f, r, "[x, y, z, w]")) v = {f[0], f[1], f[2], f[3]};
}
Json Codec<Quat>::Write(const Quat& q, WriteContext&) {
    return Json::array({FloatToJson(q.x), FloatToJson(q.y), FloatToJson(q.z), FloatToJson(q.w)});
}
void Codec<Quat>::Read(const Json& j, Quat& q, ReadContext& r) {
    // Tried first; any other object falls through to the array form, whose message names both
    // forms.
    if (j.is_object() && j.contains("euler")) {
        float e[3];
        if (ReadFloats(j["euler"], e, r, "{\"euler\": [x, y, z]}")) q = Math::Euler(e[0], e[1], e[2]);
        return;
    }
    float f[4];
    if (!ReadFloats(j, f, r, "[x, y, z, w] or {\"euler\": [x, y, z]}")) return;
    // The constructor takes w first while the file has it last, hence f[3] in front.
    Quat read(f[3], f[0], f[1], f[2]);
    float len = glm::length(read);
    // Must come before the division below, which would give infinities or NaN for a length of
    // zero.
    if (len < Math::Epsilon) {
        r.Fail("a rotation of length zero");
        return;
    }
    // A rotation already within 0.00001 of unit length is kept bit for bit, so loading and saving
    // again does not make its numbers drift. Others are scaled: [0, 0, 0, 2] becomes [0, 0, 0, 1].
    q = std::abs(len - 1.0f) < 1e-5f ? read : read / len;
}

Json Codec<Color>::Write(const Color& c, WriteContext&) {
    return Json::array({FloatToJson(c.r), FloatToJson(c.g), FloatToJson(c.b), FloatToJson(c.a)});
}

void Codec<Color>::Read(const Json& j, Color& c, ReadContext& r) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            unsigned long v = 0;
            auto res = std::from_chars(s.data() + 1, s.data() + s.size(), v, 16);
            // The whole text must be used up: "#12G456" stops at the G and is refused.
            if (res.ec == std::errc() && res.ptr == s.data() + s.size()) {
                // Six digits get a full alpha byte so both forms unpack alike: "#FF8000" becomes
                // FF8000FF, which gives 1, 128/255, 0 and 1.
                if (s.size() == 7) v = (v << 8) | 0xFF;
                c = {((v >> 24) & 0xFF) / 255.0f, ((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f,
                     (v & 0xFF) / 255.0f};
                return;
            }
        }
        r.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        return;
    }
    // Three parts mean an opaque colour. Any other count goes to the four-part read below, which
    // reports it if it is not four.
    if (j.is_array() && j.size() == 3) {
        float f[3];
        if (ReadFloats(j, f, r, "[r, g, b] or [r, g, b, a]")) c = {f[0], f[1], f[2], 1};
        return;
    }
    float f[4];
    if (ReadFloats(j, f, r, "[r, g, b] or [r, g, b, a]")) c = {f[0], f[1], f[2], f[3]};
}

void WriteRecord(const std::vector<FieldInfo>& fields, const void* self, Json& out, WriteContext& w) {
    // Assigns by key, so of two fields with one name the later one is what gets written.
    for (const FieldInfo& f : fields) out[f.name] = f.write(self, w);
}

void ReadRecord(const std::vector<FieldInfo>& fields, void* self, const Json& j, ReadContext& r) {
    if (!j.is_object()) {
        r.Fail("expected an object of fields");
        return;
    }
    // Walks the keys of the JSON, not the fields: members left out keep their value, and unknown
    // keys are reported. A failure in one member does not stop the others.
    for (auto it = j.begin(); it != j.end(); ++it) {
        FieldScope scope(r, it.key());
        const FieldInfo* found = nullptr;
        // Runs on after a match so that the last field of a name wins, as in WriteRecord; a type
        // can thus register its own version after Inherit.
        for (const FieldInfo& f : fields)
            if (f.name == it.key()) found = &f;
        if (!found) r.Fail("unknown field");
        else found->read(self, it.value(), r);
    }
}

// ---------------------------------------------------------------- references

namespace {
bool ReadRefId(const Json& j, ReadContext& r, std::uint32_t& id) {
    if (!j.is_object() || !j.contains("object")) {
        r.Fail("expected null or a reference {\"object\": id}");
        return false;
    }
    return ReadMember(j, "object", id, r);
}

}  // namespace

void detail::ReadObjectRef(const Json& j, ReadContext& r, std::function<void(GameObject*)> assign) {
    // Null needs no lookup and is assigned at once.
    if (j.is_null()) {
        assign(nullptr);
        return;
    }
    std::uint32_t id = 0;
    if (!ReadRefId(j, r, id)) return;
    // Resolved once every object of the file exists; errors keep the place they came from.
    r.fixups.push_back([&r, where = r.Where(), detail = r.Detail(), owner = r.objectId, id,
                        assign = std::move(assign)]() mutable {
        // The context is captured by reference, so it must outlive its queue, and resolve must be
        // set before the fix-ups run.
        GameObject* o = r.resolve ? r.resolve(id) : nullptr;
        if (!o) r.FailAt(owner, where, detail, "reference to object " + std::to_string(id) + " does not resolve");
        // Also done when nothing was found, so an unresolved reference ends as null and not as the
        // old value.
        assign(o);
    });
}

void detail::ReadComponentRef(const Json& j, ReadContext& r, const std::type_info& wanted,
                              std::function<bool(Component*)> assign) {
    if (j.is_null()) {
        assign(nullptr);
        return;
    }
    std::uint32_t id = 0;
    if (!ReadRefId(j, r, id)) return;
    // The type named in the reference comes first, then the registered name of the field's type;
    // if neither is there it stays empty and any component may be tried.
    std::string typeName;
    if (j.contains("component")) {
        if (!j["component"].is_string()) {
            r.Fail("\"component\" must be a type name");
            return;
        }
        typeName = j["component"].get<std::string>();
    } else if (const TypeInfo* t = Registry::Get().Find(wanted)) {
        typeName = t->name;
    }
    // Place, detail and owner are copied now, because the context will have moved on to other
    // values by the time this runs.
    r.fixups.push_back([&r, where = r.Where(), detail = r.Detail(), owner = r.objectId, id, typeName,
                        assign = std::move(assign)]() mutable {
        GameObject* o = r.resolve ? r.resolve(id) : nullptr;
        if (!o) {
            r.FailAt(owner, where, detail, "reference to object " + std::to_string(id) + " does not resolve");
            return;
        }
        // The first component of the named type, or the first that fits the field.
        for (auto& c : o->Components()) {
            // Names must match exactly: a component of a derived type is found only when the
            // reference names that type.
            if (!typeName.empty() && (!c->Type() || c->Type()->name != typeName)) continue;
            // False means the component does not fit the field's type, and the search goes on.
            if (assign(c.get())) return;
        }
        r.FailAt(owner, where, detail,
                 "object " + std::to_string(id) + " ('" + o->Name() + "') has no component " +
                   (typeName.empty() ? std::string("of the field's type") : "'" + typeName + "'"));
    });
}

Json detail::WriteObjectRef(const GameObject* o, WriteContext& w) {
    // An object no longer alive is written as null, so the file does not refer to an id that would
    // not resolve.
    if (!o || !o->IsAlive()) return nullptr;
    // Without an idOf function the object's own id is used.
    return Json{{"object", w.idOf ? w.idOf(*o) : o->Id()}};
}

Json detail::WriteComponentRef(const Component* c, WriteContext& w) {
    if (!c || !c->IsAlive()) return nullptr;
    Json j{{"object", w.idOf ? w.idOf(c->GetGameObject()) : c->GetGameObject().Id()}};
    // Left out for a component without type information; reading then falls back on the field's
    // type.
    if (c->Type()) j["component"] = c->Type()->name;
    return j;
}

}  // namespace engine
