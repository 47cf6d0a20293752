#include "engine/anim/AnimatorController.h"

#include "engine/assets/Model.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/scene/Assets.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace engine {

int AnimatorController::FindState(std::string_view state) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<const AnimatorController> AnimatorController::Parse(const Json& j, const std::string& name,
                                                                     const std::string& file) {
    auto fail = [&](const std::string& where, const std::string& message) {
        Log::Error("{}: {}: {}", file, where, message);
    };
    if (!j.is_object()) {
        fail("top", "expected an object");
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    c->name = name;

    if (j.contains("parameters")) {
        const Json& ps = j["parameters"];
        for (std::size_t i = 0; ps.is_array() && i < ps.size(); ++i) {
            const Json& p = ps[i];
            const std::string where = "parameters[" + std::to_string(i) + "]";
            if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) {
                fail(where, "expected {\"name\": \"Name\", \"default\": false}");
                continue;
            }
            AnimatorParameterDefault d{p["name"].get<std::string>(), false};
            if (p.contains("default")) {
                if (p["default"].is_boolean()) d.value = p["default"].get<bool>();
                else fail(where + ".default", "expected true or false");
            }
            c->parameters.push_back(std::move(d));
        }
        if (!ps.is_array()) fail("parameters", "expected a list");
    }
    auto hasParameter = [&](const std::string& n) {
        for (const auto& p : c->parameters)
            if (p.name == n) return true;
        return false;
    };

    std::shared_ptr<const Model> model;
    if (j.contains("model")) {
        if (!j["model"].is_string()) fail("model", "expected a model name");
        else if (!(model = Model::Load(j["model"].get<std::string>())))  // logs why
            fail("model", "no model \"" + j["model"].get<std::string>() + "\"; its clips are missing");
    }
    const Json* clips = j.contains("clips") && j["clips"].is_object() ? &j["clips"] : nullptr;
    if (j.contains("clips") && !clips) fail("clips", "expected an object of clips by name");
    std::map<std::string, std::shared_ptr<const AnimationClip>> ownClips;

    if (!j.contains("states") || !j["states"].is_array()) {
        fail("states", "expected a list of states");
        return nullptr;
    }
    for (std::size_t i = 0; i < j["states"].size(); ++i) {
        const Json& s = j["states"][i];
        const std::string where = "states[" + std::to_string(i) + "]";
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
            fail(where, "expected {\"name\": \"Name\", \"clip\": \"Clip\"}");
            continue;
        }
        AnimatorState state;
        state.name = s["name"].get<std::string>();
        if (state.name == AnyState || c->FindState(state.name) >= 0) {
            fail(where + ".name", "\"" + state.name + "\" is taken");
            continue;
        }
        if (s.contains("speed")) {
            if (s["speed"].is_number() && std::isfinite(s["speed"].get<float>()) && s["speed"].get<float>() >= 0)
                state.speed = s["speed"].get<float>();
            else
                fail(where + ".speed", "expected a speed of 0 or more");
        }
        if (s.contains("loop")) {
            if (s["loop"].is_boolean()) state.loop = s["loop"].get<bool>() ? 1 : 0;
            else fail(where + ".loop", "expected true or false");
        }
        if (s.contains("clip") && !s["clip"].is_null()) {
            if (!s["clip"].is_string()) {
                fail(where + ".clip", "expected a clip name");
            } else {
                const std::string clip = s["clip"].get<std::string>();
                if (auto it = ownClips.find(clip); it != ownClips.end()) {
                    state.clip = it->second;
                } else if (clips && clips->contains(clip)) {
                    state.clip = AnimationClip::Parse((*clips)[clip], clip, file);
                    ownClips[clip] = state.clip;
                } else if (model && model->FindAnimation(clip)) {
                    state.clip = model->FindAnimation(clip);
                } else {
                    state.clip = AnimationClip::Load(clip);
                }
                if (!state.clip) fail(where + ".clip", "no clip \"" + clip + "\"; the state plays nothing");
            }
        }
        // Events of the state's own, on top of its clip's: a model's clips come without any.
        if (s.contains("events") && state.clip) {
            const Json own = {{"length", state.clip->length}, {"events", s["events"]}};
            if (auto read = AnimationClip::Parse(own, state.clip->name, file + " " + where)) {
                auto clip = std::make_shared<AnimationClip>(*state.clip);
                clip->events.insert(clip->events.end(), read->events.begin(), read->events.end());
                std::stable_sort(clip->events.begin(), clip->events.end(),
                                 [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
                state.clip = std::move(clip);
            }
        }
        c->states.push_back(std::move(state));
    }
    if (c->states.empty()) {
        fail("states", "no usable state");
        return nullptr;
    }
    if (j.contains("defaultState")) {
        const int d = j["defaultState"].is_string() ? c->FindState(j["defaultState"].get<std::string>()) : -1;
        if (d < 0) fail("defaultState", "names no state; the first state is the default");
        else c->defaultState = d;
    }

    if (j.contains("transitions")) {
        const Json& ts = j["transitions"];
        if (!ts.is_array()) fail("transitions", "expected a list");
        for (std::size_t i = 0; ts.is_array() && i < ts.size(); ++i) {
            const Json& t = ts[i];
            const std::string where = "transitions[" + std::to_string(i) + "]";
            if (!t.is_object() || !t.contains("from") || !t["from"].is_string() || !t.contains("to") ||
                !t["to"].is_string()) {
                fail(where, "expected {\"from\": \"State\", \"to\": \"State\", \"conditions\": [...]}");
                continue;
            }
            AnimatorTransition tr;
            const std::string from = t["from"].get<std::string>();
            tr.from = from == AnyState ? -1 : c->FindState(from);
            tr.to = c->FindState(t["to"].get<std::string>());
            if ((from != AnyState && tr.from < 0) || tr.to < 0) {
                fail(where, "names a state that does not exist");
                continue;
            }
            if (t.contains("exitTime")) {
                if (t["exitTime"].is_number() && t["exitTime"].get<float>() >= 0) tr.exitTime = t["exitTime"].get<float>();
                else fail(where + ".exitTime", "expected a number of 0 or more");
            }
            if (t.contains("duration")) {
                if (t["duration"].is_number() && std::isfinite(t["duration"].get<float>()) && t["duration"].get<float>() >= 0)
                    tr.duration = t["duration"].get<float>();
                else
                    fail(where + ".duration", "expected a number of seconds, 0 or more");
            }
            bool ok = true;
            if (t.contains("conditions")) {
                const Json& cs = t["conditions"];
                for (std::size_t k = 0; cs.is_array() && k < cs.size(); ++k) {
                    const Json& cj = cs[k];
                    const std::string cw = where + ".conditions[" + std::to_string(k) + "]";
                    if (!cj.is_object() || !cj.contains("parameter") || !cj["parameter"].is_string() ||
                        (cj.contains("equals") && !cj["equals"].is_boolean())) {
                        fail(cw, "expected {\"parameter\": \"Name\", \"equals\": true}");
                        ok = false;
                        break;
                    }
                    AnimatorCondition cond{cj["parameter"].get<std::string>(), cj.value("equals", true)};
                    if (!hasParameter(cond.parameter)) {
                        fail(cw, "no parameter \"" + cond.parameter + "\"");
                        ok = false;
                        break;
                    }
                    tr.conditions.push_back(std::move(cond));
                }
                if (!cs.is_array()) {
                    fail(where + ".conditions", "expected a list");
                    ok = false;
                }
            }
            if (!ok) continue;  // a transition with a broken condition would fire when it should not
            if (tr.conditions.empty() && tr.exitTime < 0) {
                fail(where, "has neither conditions nor an exit time and is ignored");
                continue;
            }
            c->transitions.push_back(std::move(tr));
        }
    }
    return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& name) {
    if (!IsPlainAssetName(name)) {
        Log::Error("Animator controller name '{}' is not a plain name", name);
        return nullptr;
    }
    const std::string path = Assets::Path("animators/" + name + ".json");
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const AnimatorController>> cache;
    std::unique_lock lock(mutex);
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    lock.unlock();  // reading may load clips, which lock their own cache
    std::shared_ptr<const AnimatorController> c;
    std::string error;
    if (auto text = Files::ReadAll(path, &error)) {
        const Json j = Json::parse(*text, nullptr, false);
        if (j.is_discarded()) Log::Error("{}: not valid JSON", path);
        else c = Parse(j, name, path);
    } else {
        Log::Error("Animator controller '{}' does not exist ({})", name, path);
    }
    lock.lock();
    return cache.emplace(path, c).first->second;
}

}  // namespace engine
