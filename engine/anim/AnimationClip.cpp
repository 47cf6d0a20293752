#include "engine/anim/AnimationClip.h"

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/scene/Assets.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace engine {

namespace {

struct PropertyName {
    const char* name;
    CurveProperty property;
    int size;  // numbers per key; 0 for a flag
} const kProperties[] = {
    {"position", CurveProperty::Position, 3}, {"rotation", CurveProperty::Rotation, 4},
    {"euler", CurveProperty::Euler, 3},       {"scale", CurveProperty::Scale, 3},
    {"active", CurveProperty::Active, 0},
};

bool ToNumbers(const Json& v, std::vector<float>& out) {
    out.clear();
    auto add = [&](const Json& n) {
        if (!n.is_number()) return false;
        out.push_back(n.get<float>());
        return std::isfinite(out.back());
    };
    if (v.is_number()) return add(v);
    if (!v.is_array() || v.empty()) return false;
    for (const Json& n : v)
        if (!add(n)) return false;
    return true;
}

// The pair of keys around t and how far between them t is.
template <class Keys>
void Bracket(const Keys& keys, float t, std::size_t& a, std::size_t& b, float& f) {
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
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const auto& k) { return v < k.time; });
    b = static_cast<std::size_t>(it - keys.begin());
    a = b - 1;
    const float span = keys[b].time - keys[a].time;
    f = span > 0 ? (t - keys[a].time) / span : 1.0f;
}

OperationArg ArgumentOf(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer()) return static_cast<int>(v.get<long long>());
    if (v.is_number()) return v.get<float>();
    if (v.is_string()) return v.get<std::string>();
    return std::monostate{};
}

}  // namespace

bool IsPlainAssetName(const std::string& name) {
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

std::vector<float> AnimationCurve::SampleNumbers(float t) const {
    if (keys.empty()) return {};
    std::size_t a, b;
    float f;
    Bracket(keys, t, a, b, f);
    const auto& ka = keys[a].numbers;
    const auto& kb = keys[b].numbers;
    std::vector<float> out(ka.size());
    if (property == CurveProperty::Rotation && a != b) {
        const Quat qa(ka[3], ka[0], ka[1], ka[2]), qb(kb[3], kb[0], kb[1], kb[2]);
        const Quat q = Math::Slerp(qa, qb, f);
        return {q.x, q.y, q.z, q.w};
    }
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
        if (wholeNumbers) return static_cast<long long>(std::llround(v));
        return v;
    };
    if (!keys.front().value.is_array()) return number(n[0]);
    Json a = Json::array();
    for (float v : n) a.push_back(number(v));
    return a;
}

std::shared_ptr<const AnimationClip> AnimationClip::Parse(const Json& j, const std::string& name, const std::string& file) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    auto fail = [&](const std::string& where, const std::string& message) {
        Log::Error("{}: clip '{}', {}: {}", file, name, where, message);
    };
    if (!j.is_object()) {
        fail("top", "expected an object");
        return nullptr;
    }
    float last = 0;
    if (j.contains("loop")) {
        if (j["loop"].is_boolean()) clip->loop = j["loop"].get<bool>();
        else fail("loop", "expected true or false");
    }
    if (j.contains("curves")) {
        const Json& curves = j["curves"];
        if (!curves.is_array()) fail("curves", "expected a list");
        for (std::size_t ci = 0; curves.is_array() && ci < curves.size(); ++ci) {
            const Json& c = curves[ci];
            const std::string where = "curves[" + std::to_string(ci) + "]";
            if (!c.is_object()) {
                fail(where, "expected an object");
                continue;
            }
            AnimationCurve curve;
            if (c.contains("path")) {
                if (!c["path"].is_string()) {
                    fail(where + ".path", "expected a string");
                    continue;
                }
                curve.path = c["path"].get<std::string>();
            }
            int size = -1;  // -1: any value (fields)
            if (c.contains("property")) {
                const std::string p = c["property"].is_string() ? c["property"].get<std::string>() : "";
                const PropertyName* found = nullptr;
                for (const auto& pn : kProperties)
                    if (p == pn.name) found = &pn;
                if (!found) {
                    fail(where + ".property", "unknown property \"" + p + "\"");
                    continue;
                }
                curve.property = found->property;
                size = found->size;
                curve.numeric = size > 0;
            } else if (c.contains("component") && c.contains("field") && c["component"].is_string() &&
                       c["field"].is_string()) {
                curve.property = CurveProperty::Field;
                curve.component = c["component"].get<std::string>();
                curve.field = c["field"].get<std::string>();
            } else {
                fail(where, "needs a \"property\", or a \"component\" and a \"field\"");
                continue;
            }
            if (!c.contains("keys") || !c["keys"].is_array() || c["keys"].empty()) {
                fail(where + ".keys", "expected a list of keys");
                continue;
            }
            bool ok = true;
            bool allNumeric = true;
            for (std::size_t ki = 0; ki < c["keys"].size(); ++ki) {
                const Json& k = c["keys"][ki];
                const std::string kw = where + ".keys[" + std::to_string(ki) + "]";
                if (!k.is_object() || !k.contains("time") || !k["time"].is_number() || !k.contains("value")) {
                    fail(kw, "expected {\"time\": seconds, \"value\": ...}");
                    ok = false;
                    break;
                }
                AnimationKey key;
                key.time = k["time"].get<float>();
                key.value = k["value"];
                if (!std::isfinite(key.time) || key.time < 0) {
                    fail(kw + ".time", "expected a time of 0 or more");
                    ok = false;
                    break;
                }
                const bool numeric = ToNumbers(key.value, key.numbers);
                if (size == 0 && !key.value.is_boolean()) {
                    fail(kw + ".value", "expected true or false");
                    ok = false;
                    break;
                }
                if (size > 0 && (!numeric || static_cast<int>(key.numbers.size()) != size)) {
                    fail(kw + ".value", "expected " + std::to_string(size) + " numbers");
                    ok = false;
                    break;
                }
                if (!curve.keys.empty() && numeric && allNumeric &&
                    key.numbers.size() != curve.keys.front().numbers.size()) {
                    fail(kw + ".value", "has a different number of values than the first key");
                    ok = false;
                    break;
                }
                allNumeric = allNumeric && numeric;
                curve.keys.push_back(std::move(key));
            }
            if (!ok) continue;
            if (curve.property == CurveProperty::Field) curve.numeric = allNumeric;
            std::stable_sort(curve.keys.begin(), curve.keys.end(),
                             [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
            last = std::max(last, curve.keys.back().time);
            clip->curves.push_back(std::move(curve));
        }
    }
    if (j.contains("events")) {
        const Json& events = j["events"];
        if (!events.is_array()) fail("events", "expected a list");
        for (std::size_t ei = 0; events.is_array() && ei < events.size(); ++ei) {
            const Json& e = events[ei];
            const std::string where = "events[" + std::to_string(ei) + "]";
            if (!e.is_object() || !e.contains("time") || !e["time"].is_number() || !e.contains("function") ||
                !e["function"].is_string() || e["function"].get<std::string>().empty()) {
                fail(where, "expected {\"time\": seconds, \"function\": \"Name\"}");
                continue;
            }
            AnimationEvent ev;
            ev.time = e["time"].get<float>();
            ev.function = e["function"].get<std::string>();
            if (!std::isfinite(ev.time) || ev.time < 0) {
                fail(where + ".time", "expected a time of 0 or more");
                continue;
            }
            if (e.contains("argument")) {
                ev.argument = ArgumentOf(e["argument"]);
                if (std::holds_alternative<std::monostate>(ev.argument) && !e["argument"].is_null()) {
                    fail(where + ".argument", "expected a number, true/false or a string");
                    continue;
                }
            }
            last = std::max(last, ev.time);
            clip->events.push_back(std::move(ev));
        }
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    clip->length = last;
    if (j.contains("length")) {
        if (j["length"].is_number() && std::isfinite(j["length"].get<float>()) && j["length"].get<float>() >= 0)
            clip->length = j["length"].get<float>();
        else
            fail("length", "expected a length of 0 or more seconds");
    }
    // An event after the end would never fire.
    for (const AnimationEvent& e : clip->events)
        if (e.time > clip->length) fail("events", "'" + e.function + "' lies after the end of the clip and never fires");
    return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::Load(const std::string& name) {
    if (!IsPlainAssetName(name)) {
        Log::Error("Animation clip name '{}' is not a plain name", name);
        return nullptr;
    }
    const std::string path = Assets::Path("animations/" + name + ".json");
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const AnimationClip>> cache;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::shared_ptr<const AnimationClip> clip;
    std::string error;
    if (auto text = Files::ReadAll(path, &error)) {
        const Json j = Json::parse(*text, nullptr, false);
        if (j.is_discarded()) Log::Error("{}: not valid JSON", path);
        else clip = Parse(j, name, path);
    } else {
        Log::Error("Animation clip '{}' does not exist ({})", name, path);
    }
    cache[path] = clip;
    return clip;
}

}  // namespace engine
