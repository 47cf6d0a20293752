#pragma once
// Reading loaded JSON without ever throwing. Every loader of ours reads its members
// through these, so a value of the wrong kind, or a number that does not fit its field,
// is one error line saying where it was, and the loader goes on without it (the
// destination keeps what it held). nlohmann's get<>/at()/value() throw on such values;
// nothing here does.
//
//   ReadPlace at{path};
//   ReadMember(state, "speed", s.speed, at, Within(0.0, 100.0));   // absent: left alone
//   if (const Json* keys = ListMember(curve, "keys", at)) ...
//
// Lines read "FILE: object 'NAME', component 'TYPE', field 'PATH': message", leaving out
// the parts that do not apply ("ads.json: field 'banner.fillRate': ...").
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

using Json = nlohmann::ordered_json;

// Where a loader is reading, and what it found wrong there.
class ReadPlace {
public:
    ReadPlace() = default;
    explicit ReadPlace(std::string fileName) : file(std::move(fileName)) {}
    virtual ~ReadPlace() = default;
    ReadPlace(const ReadPlace&) = default;
    ReadPlace& operator=(const ReadPlace&) = default;

    std::string file;
    std::string object;
    std::string component;
    std::string field;  // path inside the file or component: "states[2].speed"
    int errors = 0;
    // False: problems are counted and the first kept, but not logged (the caller reports).
    bool log = true;
    std::string firstProblem;  // the first line, as it would be logged

    // Logs "<Where()>: <message>" as an error and counts it.
    void Fail(std::string_view message);
    // The same for a place noted earlier (a reference checked once the whole file is read).
    virtual void FailAt(std::string_view where, std::string_view message);
    std::string Where() const;
};

// Adds ".member" or "[index]" to the place's field path for as long as it lives.
class FieldScope {
public:
    FieldScope(ReadPlace& at, std::string_view member);
    FieldScope(ReadPlace& at, std::size_t index);
    ~FieldScope();
    FieldScope(const FieldScope&) = delete;
    FieldScope& operator=(const FieldScope&) = delete;

private:
    ReadPlace& at_;
    std::size_t size_;
};

// The range a number must lie in, both ends included.
template <class T>
struct Within {
    constexpr Within(T lo, T hi) : min(lo), max(hi) {}
    T min, max;
};

namespace json_read {
// A JSON number that is a whole number within [min, max] (a float such as 3.0 counts);
// false with the reason otherwise.
bool WholeNumber(const Json& j, long double min, long double max, long double& out, std::string& why);
bool WholeNumber(const nlohmann::json& j, long double min, long double max, long double& out, std::string& why);
std::string Number(double v);
}  // namespace json_read

// Reads `j` into `out` when it is of out's kind and fits it; otherwise reports it and
// leaves `out` alone. Kinds: bool, std::string, every integer type (whole numbers in the
// type's range), float and double (finite, within the type's range).
template <class T, class J>
bool ReadValue(const J& j, T& out, ReadPlace& at) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return at.Fail("expected true or false"), false;
        out = j.template get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return at.Fail("expected a string"), false;
        out = j.template get<std::string>();
    } else if constexpr (std::is_integral_v<T>) {
        long double v = 0;
        std::string why;
        if (!json_read::WholeNumber(j, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v, why))
            return at.Fail(why), false;
        out = static_cast<T>(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return at.Fail("expected a number"), false;
        const double v = j.template get<double>();
        if (!std::isfinite(v) || std::abs(v) > static_cast<double>(std::numeric_limits<T>::max()))
            return at.Fail(json_read::Number(v) + " is out of range for this field"), false;
        out = static_cast<T>(v);
    } else {
        static_assert(sizeof(T) == 0, "ReadValue reads flags, strings and numbers");
    }
    return true;
}

// The same, and the number must lie within `range`.
template <class T, class J>
bool ReadValue(const J& j, T& out, ReadPlace& at, Within<T> range) {
    T v{};
    if (!ReadValue(j, v, at)) return false;
    if (!(v >= range.min && v <= range.max)) {
        at.Fail("expected a number from " + json_read::Number(static_cast<double>(range.min)) + " to " +
                json_read::Number(static_cast<double>(range.max)) + ", not " + json_read::Number(static_cast<double>(v)));
        return false;
    }
    out = v;
    return true;
}

// One of `names`: its index, or -1 (reported) for anything else.
template <class J>
int ReadChoice(const J& j, std::initializer_list<std::string_view> names, ReadPlace& at) {
    if (j.is_string()) {
        int i = 0;
        for (std::string_view n : names) {
            if (j.template get_ref<const std::string&>() == n) return i;
            ++i;
        }
    }
    std::string list;
    for (std::string_view n : names) list += (list.empty() ? "" : ", ") + std::string(n);
    at.Fail("expected one of: " + list + "; not " + j.dump());
    return -1;
}

// Member `key` of `j` read as ReadValue does, with `key` added to the field path. Absent
// (or `j` not an object): false, nothing reported.
template <class T, class J, class... Range>
bool ReadMember(const J& j, std::string_view key, T& out, ReadPlace& at, Range... range) {
    auto it = j.find(std::string(key));
    if (it == j.end()) return false;
    FieldScope scope(at, key);
    return ReadValue(*it, out, at, range...);
}

// The same, and an absent member is reported too.
template <class T, class J, class... Range>
bool ReadRequired(const J& j, std::string_view key, T& out, ReadPlace& at, Range... range) {
    if (j.find(std::string(key)) == j.end()) {
        FieldScope scope(at, key);
        at.Fail("missing");
        return false;
    }
    return ReadMember(j, key, out, at, range...);
}

// Member `key` when it is an object (a list): a pointer to it. Absent: null, nothing
// reported; present and of another kind: null, reported.
template <class J>
const J* ObjectMember(const J& j, std::string_view key, ReadPlace& at) {
    auto it = j.find(std::string(key));
    if (it == j.end()) return nullptr;
    if (it->is_object()) return &*it;
    FieldScope scope(at, key);
    at.Fail("expected an object");
    return nullptr;
}
template <class J>
const J* ListMember(const J& j, std::string_view key, ReadPlace& at) {
    auto it = j.find(std::string(key));
    if (it == j.end()) return nullptr;
    if (it->is_array()) return &*it;
    FieldScope scope(at, key);
    at.Fail("expected a list");
    return nullptr;
}

// `text` parsed; a text that is not JSON is one error line saying where it broke, and
// nullopt. Never throws.
std::optional<Json> ParseJson(std::string_view text, ReadPlace& at);

}  // namespace engine
