#pragma once
// Fields and operations by name.
//
// Every component type registers, in one place, the fields a scene file may set (and a
// dump writes back) and the public operations that buttons, animation events and input
// scripts call by name:
//
//   static void Reflect(engine::TypeBuilder<Door>& t) {
//       t.Field("OpenAngle", &Door::OpenAngle).Field("Hinge", &Door::Hinge);
//       t.Operation("DoorFunction", &Door::DoorFunction);
//   }
//
// Plain records nested in fields (lists of level entries and the like) reflect their
// members the same way through a static Reflect(engine::Fields<T>&).
//
// A value is read and written by Codec<T>; the engine provides codecs for numbers,
// flags, strings, vectors, colours, enums (EnumNames<E>), lists, records, references to
// objects and components (Ref<T>) and templates; other modules add their own.
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/platform/JsonRead.h"
#include "engine/scene/SceneNeeds.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class Component;
class GameObject;

// A problem met while reading, as it was logged, and the object it belongs to.
struct ReadProblem {
    std::uint32_t objectId = 0;  // 0 when it belongs to no object
    std::string detail;          // "component 'C', field 'F': message", without file and object
    std::string text;            // the line logged
};

// Where a value is being read, for error lines (the field path runs inside the
// component, e.g. "Levels[2].Objectives[0].FinishPoint"), and the references still to resolve.
class ReadContext : public ReadPlace {
public:
    std::uint32_t objectId = 0;  // the object being read, once it exists
    // Every failure in order, so that a load can be reported as "done, but".
    std::vector<ReadProblem> problems;

    // Maps a reference id of the file being read to the object created for it.
    std::function<GameObject*(std::uint32_t)> resolve;
    // Reference fix-ups, run once every object of the file exists.
    std::vector<std::function<void()>> fixups;

    // The component and field part of Where().
    std::string Detail() const;
    // Every failure is recorded with the object being read.
    void FailAt(std::string_view where, std::string_view message) override;
    // Logs and records a failure found away from its place (a reference resolved later).
    void FailAt(std::uint32_t owner, const std::string& where, const std::string& detail, std::string_view message);
};

// How references are written: the id that stands for an object.
class WriteContext {
public:
    std::function<std::uint32_t(const GameObject&)> idOf;
};

template <class T, class Enable = void>
struct Codec;  // static Json Write(const T&, WriteContext&); static void Read(const Json&, T&, ReadContext&)

// Names of an enumeration's values: specialise with a static `values` array of
// {name, value} pairs. A field of the type is written by name and read by name or number.
template <class E>
struct EnumNames;

// The name of an enumeration value, or "" for a value without one.
template <class E>
const char* EnumName(E value) {
    for (const auto& [name, v] : EnumNames<E>::values)
        if (v == value) return name;
    return "";
}

// ---- value kinds passed to operations ----
using OperationArg = std::variant<std::monostate, int, float, bool, std::string>;
std::string ToString(const OperationArg& arg);

struct FieldInfo {
    std::string name;
    std::function<Json(const void* self, WriteContext&)> write;
    std::function<void(void* self, const Json&, ReadContext&)> read;
};

struct OperationInfo {
    enum class Arg { None, Int, Float, Bool, String };
    std::string name;
    Arg arg = Arg::None;
    std::function<void(Component&, const OperationArg&)> call;
};

template <class T>
class Fields {
public:
    explicit Fields(std::vector<FieldInfo>& out) : out_(out) {}

    template <class V>
    Fields& Field(std::string name, V T::*member) {
        out_.push_back(FieldInfo{
            std::move(name),
            [member](const void* self, WriteContext& w) {
                return Codec<V>::Write(static_cast<const T*>(self)->*member, w);
            },
            [member](void* self, const Json& j, ReadContext& r) { Codec<V>::Read(j, static_cast<T*>(self)->*member, r); },
        });
        return *this;
    }

protected:
    std::vector<FieldInfo>& out_;
};

struct TypeInfo {
    std::string name;
    std::type_index type{typeid(void)};
    std::function<std::unique_ptr<Component>()> create;
    std::function<void*(Component*)> self;  // the component as its own type, for the field accessors
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    // What the type finds in its scene and the places it uses (SceneNeeds.h).
    std::vector<Lookup> lookups;
    std::function<void(const Component&, ScenePlaces&)> places;

    const FieldInfo* FindField(std::string_view n) const;
    const OperationInfo* FindOperation(std::string_view n) const;
    // Calls the operation; a missing operation or an argument of the wrong kind is logged.
    bool Call(Component& target, std::string_view operation, const OperationArg& arg = {}) const;
};

template <class T>
class TypeBuilder : public Fields<T> {
public:
    TypeBuilder(TypeInfo& info) : Fields<T>(info.fields), info_(info) {}

    TypeBuilder& Operation(std::string name, void (T::*op)()) {
        Add(std::move(name), OperationInfo::Arg::None, [op](T& t, const OperationArg&) { (t.*op)(); });
        return *this;
    }
    TypeBuilder& Operation(std::string name, void (T::*op)(int)) {
        Add(std::move(name), OperationInfo::Arg::Int, [op](T& t, const OperationArg& a) { (t.*op)(std::get<int>(a)); });
        return *this;
    }
    TypeBuilder& Operation(std::string name, void (T::*op)(float)) {
        Add(std::move(name), OperationInfo::Arg::Float,
            [op](T& t, const OperationArg& a) { (t.*op)(std::get<float>(a)); });
        return *this;
    }
    TypeBuilder& Operation(std::string name, void (T::*op)(bool)) {
        Add(std::move(name), OperationInfo::Arg::Bool, [op](T& t, const OperationArg& a) { (t.*op)(std::get<bool>(a)); });
        return *this;
    }
    TypeBuilder& Operation(std::string name, void (T::*op)(const std::string&)) {
        Add(std::move(name), OperationInfo::Arg::String,
            [op](T& t, const OperationArg& a) { (t.*op)(std::get<std::string>(a)); });
        return *this;
    }

    // An object or component the type's code finds by tag, name or type.
    TypeBuilder& Finds(Lookup lookup) {
        info_.lookups.push_back(std::move(lookup));
        return *this;
    }
    // The spawn points and markers a component of the type uses.
    TypeBuilder& Places(void (*list)(const T&, ScenePlaces&)) {
        info_.places = [list](const Component& c, ScenePlaces& out) { list(static_cast<const T&>(c), out); };
        return *this;
    }

    // Takes over the fields, operations and lookups of a registered base type.
    template <class Base>
    TypeBuilder& Inherit();

private:
    template <class F>
    void Add(std::string name, OperationInfo::Arg arg, F f) {
        info_.operations.push_back(OperationInfo{std::move(name), arg, [f](Component& c, const OperationArg& a) {
                                                     f(static_cast<T&>(c), a);
                                                 }});
    }
    TypeInfo& info_;
};

class Registry {
public:
    static Registry& Get();

    // Registers T under `name`, with the fields and operations of T::Reflect if it has one.
    template <class T>
    TypeInfo& Register(std::string name);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(const std::type_info& type) const;
    const std::vector<std::unique_ptr<TypeInfo>>& Types() const { return types_; }

private:
    TypeInfo& Add(std::unique_ptr<TypeInfo> info);
    std::vector<std::unique_ptr<TypeInfo>> types_;
};

template <class T>
concept ReflectsComponent = requires(TypeBuilder<T>& b) { T::Reflect(b); };
template <class T>
concept ReflectsRecord = requires(Fields<T>& f) { T::Reflect(f); };

template <class T>
TypeInfo& Registry::Register(std::string name) {
    if (const TypeInfo* existing = Find(typeid(T))) return const_cast<TypeInfo&>(*existing);
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    info->self = [](Component* c) -> void* { return static_cast<T*>(c); };
    TypeInfo& added = Add(std::move(info));
    if constexpr (ReflectsComponent<T>) {
        TypeBuilder<T> builder(added);
        T::Reflect(builder);
    }
    return added;
}

template <class T>
template <class Base>
TypeBuilder<T>& TypeBuilder<T>::Inherit() {
    const TypeInfo* base = Registry::Get().Find(typeid(Base));
    if (!base) return *this;
    for (const FieldInfo& f : base->fields) {
        info_.fields.push_back(FieldInfo{
            f.name,
            [w = f.write](const void* self, WriteContext& ctx) {
                return w(static_cast<const Base*>(static_cast<const T*>(self)), ctx);
            },
            [r = f.read](void* self, const Json& j, ReadContext& ctx) {
                r(static_cast<Base*>(static_cast<T*>(self)), j, ctx);
            },
        });
    }
    for (const OperationInfo& op : base->operations) info_.operations.push_back(op);
    for (const Lookup& lookup : base->lookups) info_.lookups.push_back(lookup);
    return *this;
}

// ---- codecs ----

template <>
struct Codec<bool> {
    static Json Write(const bool& v, WriteContext&) { return v; }
    static void Read(const Json& j, bool& v, ReadContext& r) { ReadValue(j, v, r); }
};

// Whole numbers must fit the field's type; floats must be finite and fit theirs.
template <class T>
struct Codec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static Json Write(const T& v, WriteContext&);
    static void Read(const Json& j, T& v, ReadContext& r) { ReadValue(j, v, r); }
};

// Floats are written with the shortest text that reads back as the same float.
Json FloatToJson(float v);

template <class T>
Json Codec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>>::Write(const T& v, WriteContext&) {
    if constexpr (std::is_same_v<T, float>) return FloatToJson(v);
    else return v;
}

template <>
struct Codec<std::string> {
    static Json Write(const std::string& v, WriteContext&) { return v; }
    static void Read(const Json& j, std::string& v, ReadContext& r) { ReadValue(j, v, r); }
};

template <>
struct Codec<Vec2> {
    static Json Write(const Vec2& v, WriteContext&);
    static void Read(const Json& j, Vec2& v, ReadContext& r);
};
template <>
struct Codec<Vec3> {
    static Json Write(const Vec3& v, WriteContext&);
    static void Read(const Json& j, Vec3& v, ReadContext& r);
};
template <>
struct Codec<Vec4> {
    static Json Write(const Vec4& v, WriteContext&);
    static void Read(const Json& j, Vec4& v, ReadContext& r);
};
// Written as [x, y, z, w]; read from that, or from {"euler": [x, y, z]} in degrees.
template <>
struct Codec<Quat> {
    static Json Write(const Quat& v, WriteContext&);
    static void Read(const Json& j, Quat& v, ReadContext& r);
};
// Written as [r, g, b, a]; read from that, [r, g, b], or "#RRGGBB" / "#RRGGBBAA".
template <>
struct Codec<Color> {
    static Json Write(const Color& v, WriteContext&);
    static void Read(const Json& j, Color& v, ReadContext& r);
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static Json Write(const E& v, WriteContext&) {
        if (const char* name = EnumName(v); *name) return name;
        return static_cast<long long>(v);
    }
    // A number must be one of the values' numbers: anything else would be a value the
    // code has no case for.
    static void Read(const Json& j, E& v, ReadContext& r) {
        if (j.is_string()) {
            for (const auto& [name, value] : EnumNames<E>::values)
                if (j.template get_ref<const std::string&>() == name) {
                    v = value;
                    return;
                }
            r.Fail("unknown value " + j.dump());
        } else if (j.is_number()) {
            std::underlying_type_t<E> n{};
            if (!ReadValue(j, n, r)) return;
            for (const auto& [name, value] : EnumNames<E>::values)
                if (static_cast<std::underlying_type_t<E>>(value) == n) {
                    v = value;
                    return;
                }
            r.Fail("unknown value " + j.dump());
        } else {
            r.Fail("expected a name or a number");
        }
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static Json Write(const std::vector<T>& v, WriteContext& w) {
        Json a = Json::array();
        for (const T& e : v) a.push_back(Codec<T>::Write(e, w));
        return a;
    }
    static void Read(const Json& j, std::vector<T>& v, ReadContext& r) {
        if (!j.is_array()) {
            r.Fail("expected a list");
            return;
        }
        // Sized first so that reference fix-ups can point at stable elements.
        v.clear();
        v.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            FieldScope scope(r, i);
            Codec<T>::Read(j[i], v[i], r);
        }
    }
};

// Writes every member of a record; reads the members present and leaves the rest.
void WriteRecord(const std::vector<FieldInfo>& fields, const void* self, Json& out, WriteContext& w);
void ReadRecord(const std::vector<FieldInfo>& fields, void* self, const Json& j, ReadContext& r);

template <ReflectsRecord T>
struct Codec<T> {
    static const std::vector<FieldInfo>& Members() {
        static const std::vector<FieldInfo> members = [] {
            std::vector<FieldInfo> out;
            Fields<T> f(out);
            T::Reflect(f);
            return out;
        }();
        return members;
    }
    static Json Write(const T& v, WriteContext& w) {
        Json o = Json::object();
        WriteRecord(Members(), &v, o, w);
        return o;
    }
    static void Read(const Json& j, T& v, ReadContext& r) { ReadRecord(Members(), &v, j, r); }
};

// References: {"object": id} for an object, {"object": id, "component": "Type"} for a
// component (the first of that type on the object), null for none.
namespace detail {
void ReadObjectRef(const Json& j, ReadContext& r, std::function<void(GameObject*)> assign);
void ReadComponentRef(const Json& j, ReadContext& r, const std::type_info& wanted,
                      std::function<bool(Component*)> assign);
Json WriteObjectRef(const GameObject* o, WriteContext& w);
Json WriteComponentRef(const Component* c, WriteContext& w);
}  // namespace detail

template <class T>
struct Codec<Ref<T>> {
    static Json Write(const Ref<T>& v, WriteContext& w) {
        if constexpr (std::is_same_v<T, GameObject>) return detail::WriteObjectRef(v.Get(), w);
        else return detail::WriteComponentRef(v.Get(), w);
    }
    static void Read(const Json& j, Ref<T>& v, ReadContext& r) {
        Ref<T>* slot = &v;
        if constexpr (std::is_same_v<T, GameObject>) {
            detail::ReadObjectRef(j, r, [slot](GameObject* o) { *slot = o; });
        } else {
            detail::ReadComponentRef(j, r, typeid(T), [slot](Component* c) {
                auto* t = dynamic_cast<T*>(c);
                if (t) *slot = t;
                return t != nullptr;
            });
        }
    }
};

}  // namespace engine
