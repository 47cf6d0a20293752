/*
 * Turns clip JSON into curves and events sorted by time, and samples the curves. Load reads a file
 * at most once per path and hands its JSON to Parse, which checks every curve and event on its own
 * and drops the bad ones by watching the error count. Sampling relies on what Parse guarantees: at
 * least one key, keys in time order, and equally many numbers in each key of a numeric curve.
 * SampleJson builds on SampleNumbers for numeric curves and steps through the others.
 */
#include "engine/anim/AnimationClip.h"

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/scene/Assets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

namespace engine {

namespace {

// One row for each name a curve's "property" may have. Parse takes the curve's kind and the exact
// count of numbers per key from the row; a curve on a component field has no row.
struct PropertyName {
    const char* name;
    CurveProperty property;
    int size;  // numbers per key; 0 for a flag
} const kProperties[] = {
    {"position", CurveProperty::Position, 3}, {"rotation", CurveProperty::Rotation, 4},
    {"euler", CurveProperty::Euler, 3},       {"scale", CurveProperty::Scale, 3},
    {"active", CurveProperty::Active, 0},
};

// The value as floats, when every part is a number that fits a float.
bool ToNumbers(const Json& v, std::vector<float>& out) {
    out.clear();
    auto add = [&](const Json& n) {
        if (!n.is_number()) return false;
        const double d = n.get<double>();
        // Written as a negated test so that NaN fails too. A number such as 1e39 is refused before
        // the cast, because it does not fit a float.
        if (!(std::abs(d) <= std::numeric_limits<float>::max())) return false;
        out.push_back(static_cast<float>(d));
        return true;
    };
    if (v.is_number()) return add(v);
    if (!v.is_array() || v.empty()) return false;
    // Failing part way leaves the earlier numbers in `out`, so callers must go by the result and
    // not by the list.
    for (const Json& n : v)
        if (!add(n)) return false;
    return true;
}

// The pair of keys around t and how far between them t is.
template <class Keys>
void Bracket(const Keys& keys, float t, std::size_t& a, std::size_t& b, float& f) {
    // Times outside the keys hold the nearest end key: both indices name it and the fraction is 0.
    // A single key is covered by these two tests as well.
    if (t <= keys.front().time) {
        a = b = 0;
        f = 0;
        return;
    }
    if (t >= keys.back().time) {
        a = b = keys.size() - 1;
        f = 0;
        return;
    }
    // Finds the first key later than t. The two returns above leave t strictly inside the range,
    // so this is neither the first key nor the end and b - 1 is valid. With keys at 0, 1 and 3 and
    // t = 1.5, b is 2, a is 1 and f is 0.25.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const auto& k) { return v < k.time; });
    b = static_cast<std::size_t>(it - keys.begin());
    a = b - 1;
    const float span = keys[b].time - keys[a].time;
    f = span > 0 ? (t - keys[a].time) / span : 1.0f;
}

// What an event passes to its operation: a flag, a whole number (that fits an int), a
// float or a string; null passes nothing.
OperationArg ArgumentOf(const Json& v, ReadPlace& at) {
    if (v.is_null()) return std::monostate{};
    // Whole numbers must be tested first, since they also pass is_number below and would arrive as
    // floats.
    if (v.is_number_integer()) {
        int i = 0;
        return ReadValue(v, i, at) ? OperationArg(i) : OperationArg();
    }
    if (v.is_number()) {
        float f = 0;
        return ReadValue(v, f, at) ? OperationArg(f) : OperationArg();
    }
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_string()) return v.get<std::string>();
    at.Fail("expected a number, true/false or a string");
    return std::monostate{};
}

}  // namespace

std::vector<float> AnimationCurve::SampleNumbers(float t) const {
    if (keys.empty()) return {};
    std::size_t a, b;
    float f;
    Bracket(keys, t, a, b, f);
    const auto& ka = keys[a].numbers;
    const auto& kb = keys[b].numbers;
    std::vector<float> out(ka.size());
    // Rotations turn along the arc, as mixing the four numbers one by one would not keep unit
    // length. Keys store x, y, z, w while the Quat constructor takes w first, hence the index
    // order.
    if (property == CurveProperty::Rotation && a != b) {
        const Quat qa(ka[3], ka[0], ka[1], ka[2]), qb(kb[3], kb[0], kb[1], kb[2]);
        const Quat q = Math::Slerp(qa, qb, f);
        return {q.x, q.y, q.z, q.w};
    }
    // When both indices name the same key, f is 0 and the key's numbers come out unchanged.
    // Otherwise 2 and 6 at f = 0.25 give 3.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = ka[i] + (kb[i] - ka[i]) * f;
    return out;
}

Json AnimationCurve::SampleJson(float t, bool wholeNumbers) const {
    if (keys.empty()) return nullptr;
    if (!numeric) {
        // Steps: the last key at or before t (the first key before it).
        std::size_t i = 0;
        while (i + 1 < keys.size() && keys[i + 1].time <= t) ++i;
        return keys[i].value;
    }
    const std::vector<float> n = SampleNumbers(t);
    auto number = [&](float v) -> Json {
        // Rounds to the nearest whole number, halves away from zero: 2.5 becomes 3.
        if (wholeNumbers) return static_cast<long long>(std::llround(v));
        return v;
    };
    // The first key decides the shape of the result: a bare number stays bare, and a list stays a
    // list even with one entry.
    if (!keys.front().value.is_array()) return number(n[0]);
    Json a = Json::array();
    for (float v : n) a.push_back(number(v));
    return a;
}

// Null comes back only when the top value is not an object. Otherwise the clip is returned with
// whatever curves and events were good, possibly none.
std::shared_ptr<const AnimationClip> AnimationClip::Parse(const Json& j, const std::string& name, ReadPlace& at) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    if (!j.is_object()) {
        at.Fail("expected an object");
        return nullptr;
    }
    constexpr Within<float> kTime{0, std::numeric_limits<float>::max()};
    // The latest time among the accepted keys and events, used as the default length.
    float last = 0;
    ReadMember(j, "loop", clip->loop, at);
    const Json* curves = ListMember(j, "curves", at);
    for (std::size_t ci = 0; curves && ci < curves->size(); ++ci) {
        const Json& c = (*curves)[ci];
        FieldScope list(at, "curves");
        FieldScope entry(at, ci);
        // A count above this one further down means that this curve had a problem; the curve is
        // then left out and the next one is read.
        const int errorsBefore = at.errors;
        if (!c.is_object()) {
            at.Fail("expected an object");
            continue;
        }
        AnimationCurve curve;
        ReadMember(c, "path", curve.path, at);
        int size = -1;  // -1: any value (fields)
        if (c.contains("property")) {
            std::string p;
            ReadMember(c, "property", p, at);
            const PropertyName* found = nullptr;
            for (const auto& pn : kProperties)
                if (p == pn.name) found = &pn;
            if (!found) {
                FieldScope field(at, "property");
                at.Fail("unknown property \"" + p + "\"");
                continue;
            }
            curve.property = found->property;
            size = found->size;
            curve.numeric = size > 0;
        } else if (c.contains("component") && c.contains("field")) {
            curve.property = CurveProperty::Field;
            ReadMember(c, "component", curve.component, at);
            ReadMember(c, "field", curve.field, at);
        } else {
            at.Fail("needs a \"property\", or a \"component\" and a \"field\"");
            continue;
        }
        const Json* keys = ListMember(c, "keys", at);
        // Stops here when something is already reported, so the same curve does not also get the
        // message about missing keys.
        if (at.errors != errorsBefore) continue;
        if (!keys || keys->empty()) {
            FieldScope field(at, "keys");
            at.Fail("expected a list of keys");
            continue;
        }
        bool allNumeric = true;
        for (std::size_t ki = 0; ki < keys->size() && at.errors == errorsBefore; ++ki) {
            const Json& k = (*keys)[ki];
            FieldScope keyList(at, "keys");
            FieldScope keyAt(at, ki);
            if (!k.is_object() || !k.contains("value")) {
                at.Fail("expected {\"time\": seconds, \"value\": ...}");
                break;
            }
            AnimationKey key;
            if (!ReadRequired(k, "time", key.time, at, kTime)) break;
            key.value = k["value"];
            FieldScope value(at, "value");
            const bool numeric = ToNumbers(key.value, key.numbers);
            // A size of 0 wants a flag and a positive size exactly that many numbers. A field (-1)
            // takes any value, but numeric keys must match the first key's count: [1, 2] after [1,
            // 2, 3] is refused, because sampling reads both keys by the same index.
            if (size == 0 && !key.value.is_boolean()) {
                at.Fail("expected true or false");
            } else if (size > 0 && (!numeric || static_cast<int>(key.numbers.size()) != size)) {
                at.Fail("expected " + std::to_string(size) + " finite numbers");
            } else if (!curve.keys.empty() && numeric && allNumeric &&
                       key.numbers.size() != curve.keys.front().numbers.size()) {
                at.Fail("has a different number of values than the first key");
            } else {
                allNumeric = allNumeric && numeric;
                curve.keys.push_back(std::move(key));
            }
        }
        if (at.errors != errorsBefore) continue;
        // One key that is not numeric makes the whole field curve step instead of interpolate.
        if (curve.property == CurveProperty::Field) curve.numeric = allNumeric;
        // Bracket needs time order. The stable sort keeps keys of equal time as written, so two
        // keys at the same time between others make a jump, with the later one holding from that
        // moment.
        std::stable_sort(curve.keys.begin(), curve.keys.end(),
                         [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
        last = std::max(last, curve.keys.back().time);
        clip->curves.push_back(std::move(curve));
    }
    const Json* events = ListMember(j, "events", at);
    for (std::size_t ei = 0; events && ei < events->size(); ++ei) {
        const Json& e = (*events)[ei];
        FieldScope list(at, "events");
        FieldScope entry(at, ei);
        const int errorsBefore = at.errors;
        AnimationEvent ev;
        if (!e.is_object()) {
            at.Fail("expected {\"time\": seconds, \"function\": \"Name\"}");
            continue;
        }
        ReadRequired(e, "time", ev.time, at, kTime);
        ReadRequired(e, "function", ev.function, at);
        if (at.errors == errorsBefore && ev.function.empty()) at.Fail("expected {\"time\": seconds, \"function\": \"Name\"}");
        if (auto arg = e.find("argument"); arg != e.end() && at.errors == errorsBefore) {
            FieldScope field(at, "argument");
            ev.argument = ArgumentOf(*arg, at);
        }
        if (at.errors != errorsBefore) continue;
        last = std::max(last, ev.time);
        clip->events.push_back(std::move(ev));
    }
    // Events at the same time fire in the order they are written.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    // The default goes in first and an explicit "length" overwrites it. Keys up to 1.0 and an
    // event at 1.2 give 1.2 when no length is written.
    clip->length = last;
    ReadMember(j, "length", clip->length, at, kTime);
    // An event after the end would never fire.
    FieldScope field(at, "events");
    for (const AnimationEvent& e : clip->events)
        if (e.time > clip->length) at.Fail("'" + e.function + "' lies after the end of the clip and never fires");
    return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::Load(const std::string& name) {
    // The name becomes part of a file path, so it is checked before the path is built.
    if (!Assets::IsPlainName(name)) {
        Log::Error("Animation clip name '{}' is not a plain name", name);
        return nullptr;
    }
    const std::string path = Assets::Path("animations/" + name + ".json");
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const AnimationClip>> cache;
    // Held during reading and parsing too, so threads asking for the same clip at once read the
    // file a single time.
    std::lock_guard lock(mutex);
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::shared_ptr<const AnimationClip> clip;
    std::string error;
    if (auto text = Files::ReadAll(path, &error)) {
        ReadPlace at(path);
        if (auto j = ParseJson(*text, at)) clip = Parse(*j, name, at);
    } else {
        Log::Error("Animation clip '{}' does not exist ({})", name, path);
    }
    // A failure is stored as null as well, so a missing or bad clip is logged on the first request
    // and not read again.
    cache[path] = clip;
    return clip;
}

}  // namespace engine
