/*
 * Turns controller JSON into parameters, states and transitions, and keeps one result per path.
 * Load reads the text and hands it to Parse, which goes through parameters, clip sources, states
 * and transitions in that order, since transitions are checked against the states and parameters
 * already accepted. Transitions refer to states by index in the finished list, so that list must
 * not be reordered afterwards. A broken entry is reported with its place in the file and left out,
 * while the rest still loads.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/anim/ModelClips.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/scene/Assets.h"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>

namespace engine {

// Linear search that returns the first match or -1. In a transition's `from`, -1 means any state,
// so callers must check for a failed lookup before storing the result.
int AnimatorController::FindState(std::string_view state) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<const AnimatorController> AnimatorController::Parse(const Json& j, const std::string& name,
                                                                     const std::string& file) {
    ReadPlace at(file);
    if (!j.is_object()) {
        at.Fail("expected an object");
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    c->name = name;

    if (const Json* ps = ListMember(j, "parameters", at)) {
        FieldScope list(at, "parameters");
        for (std::size_t i = 0; i < ps->size(); ++i) {
            const Json& p = (*ps)[i];
            FieldScope entry(at, i);
            AnimatorParameterDefault d{"", false};
            if (!p.is_object()) {
                at.Fail("expected {\"name\": \"Name\", \"default\": false}");
                continue;
            }
            if (!ReadRequired(p, "name", d.name, at)) continue;
            ReadMember(p, "default", d.value, at);
            c->parameters.push_back(std::move(d));
        }
    }
    auto hasParameter = [&](const std::string& n) {
        for (const auto& p : c->parameters)
            if (p.name == n) return true;
        return false;
    };

    ModelClipFinder modelClips;
    std::string modelName;
    if (ReadMember(j, "model", modelName, at)) {
        // With no source installed the finder stays empty, which is reported below like an unknown
        // model. The controller still loads, and its states can use clips from elsewhere.
        if (const ModelClipSource& source = GetModelClipSource()) modelClips = source(modelName);  // logs why not
        if (!modelClips) {
            FieldScope field(at, "model");
            at.Fail("no model \"" + modelName + "\"; its clips are missing");
        }
    }
    const Json* clips = ObjectMember(j, "clips", at);
    // Clips already parsed from this file, so states naming the same one share it. A failed parse
    // is kept as null: it is not tried again, but each state that names it is reported.
    std::map<std::string, std::shared_ptr<const AnimationClip>> ownClips;

    const Json* states = ListMember(j, "states", at);
    if (!states) {
        if (!j.contains("states")) at.Fail("expected a list of states");
        return nullptr;
    }
    for (std::size_t i = 0; i < states->size(); ++i) {
        const Json& s = (*states)[i];
        FieldScope list(at, "states");
        FieldScope entry(at, i);
        AnimatorState state;
        if (!s.is_object()) {
            at.Fail("expected {\"name\": \"Name\", \"clip\": \"Clip\"}");
            continue;
        }
        if (!ReadRequired(s, "name", state.name, at)) continue;
        // Any State is reserved for transitions, and a second state of the same name could never
        // be found by FindState. Skipped entries take no index: if the second of three is dropped,
        // the third becomes state 1.
        if (state.name == AnyState || c->FindState(state.name) >= 0) {
            FieldScope field(at, "name");
            at.Fail("\"" + state.name + "\" is taken");
            continue;
        }
        ReadMember(s, "speed", state.speed, at, Within(0.0f, std::numeric_limits<float>::max()));
        bool loop = false;
        // Loop has three values: it stays at -1, following the clip, unless the file gives a
        // boolean.
        if (ReadMember(s, "loop", loop, at)) state.loop = loop ? 1 : 0;
        std::string clip;
        // A missing or null clip is allowed and gives a state that only waits.
        if (s.contains("clip") && !s["clip"].is_null() && ReadMember(s, "clip", clip, at)) {
            if (auto it = ownClips.find(clip); it != ownClips.end()) {
                state.clip = it->second;
            } else if (clips && clips->contains(clip)) {
                // A place of its own makes problems inside the clip point to the clips section,
                // not to the state that happened to use it first.
                ReadPlace clipAt(file);
                clipAt.field = "clips." + clip;
                state.clip = AnimationClip::Parse((*clips)[clip], clip, clipAt);
                ownClips[clip] = state.clip;
            } else if (auto fromModel = modelClips ? modelClips(clip) : nullptr) {
                state.clip = std::move(fromModel);
            } else {
                state.clip = AnimationClip::Load(clip);
            }
            FieldScope field(at, "clip");
            if (!state.clip) at.Fail("no clip \"" + clip + "\"; the state plays nothing");
        }
        // Events of the state's own, on top of its clip's: a model's clips come without any.
        if (s.contains("events") && state.clip) {
            // Wraps the state's events in a small clip document, so the clip parser reads them by
            // the same rules as a clip's own events.
            const Json own = {{"length", state.clip->length}, {"events", s["events"]}};
            ReadPlace eventsAt(file);
            eventsAt.field = at.field;
            if (auto read = AnimationClip::Parse(own, state.clip->name, eventsAt)) {
                // The clip may be shared with other states, so the events go into a copy. Adding
                // them in place would fire them in every state that plays it.
                auto withEvents = std::make_shared<AnimationClip>(*state.clip);
                withEvents->events.insert(withEvents->events.end(), read->events.begin(), read->events.end());
                // Keeps events in time order; being stable, it puts the clip's event before the
                // state's at equal times. Clip events at 0.2 and 0.8 plus a state event at 0.2
                // give clip 0.2, state 0.2, clip 0.8.
                std::stable_sort(withEvents->events.begin(), withEvents->events.end(),
                                 [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
                state.clip = std::move(withEvents);
            }
        }
        c->states.push_back(std::move(state));
    }
    // The default index is 0, which needs at least one state to point to.
    if (c->states.empty()) {
        FieldScope field(at, "states");
        at.Fail("no usable state");
        return nullptr;
    }
    std::string defaultState;
    if (ReadMember(j, "defaultState", defaultState, at)) {
        FieldScope field(at, "defaultState");
        const int d = c->FindState(defaultState);
        if (d < 0) at.Fail("names no state; the first state is the default");
        else c->defaultState = d;
    }

    const Json* ts = ListMember(j, "transitions", at);
    for (std::size_t i = 0; ts && i < ts->size(); ++i) {
        const Json& t = (*ts)[i];
        FieldScope list(at, "transitions");
        FieldScope entry(at, i);
        std::string from, to;
        if (!t.is_object()) {
            at.Fail("expected {\"from\": \"State\", \"to\": \"State\", \"conditions\": [...]}");
            continue;
        }
        if (!ReadRequired(t, "from", from, at) || !ReadRequired(t, "to", to, at)) continue;
        AnimatorTransition tr;
        tr.from = from == AnyState ? -1 : c->FindState(from);
        tr.to = c->FindState(to);
        // A `from` of -1 is an error only when the text was not Any State; `to` must always name a
        // real state.
        if ((from != AnyState && tr.from < 0) || tr.to < 0) {
            at.Fail("names a state that does not exist");
            continue;
        }
        ReadMember(t, "exitTime", tr.exitTime, at, Within(0.0f, std::numeric_limits<float>::max()));
        ReadMember(t, "duration", tr.duration, at, Within(0.0f, std::numeric_limits<float>::max()));
        // Taken after the exit time and duration are read, so only trouble in the conditions drops
        // the transition.
        const int errorsBefore = at.errors;
        if (const Json* cs = ListMember(t, "conditions", at)) {
            FieldScope conditions(at, "conditions");
            for (std::size_t k = 0; at.errors == errorsBefore && k < cs->size(); ++k) {
                const Json& cj = (*cs)[k];
                FieldScope condition(at, k);
                AnimatorCondition cond;
                if (!cj.is_object()) {
                    at.Fail("expected {\"parameter\": \"Name\", \"equals\": true}");
                } else if (ReadRequired(cj, "parameter", cond.parameter, at)) {
                    ReadMember(cj, "equals", cond.equals, at);
                    if (!hasParameter(cond.parameter)) at.Fail("no parameter \"" + cond.parameter + "\"");
                    else if (at.errors == errorsBefore) tr.conditions.push_back(std::move(cond));
                }
            }
        }
        // A transition with a broken condition would fire when it should not.
        if (at.errors != errorsBefore) continue;
        // With nothing to wait for, the transition would be ready at once. An exit time of 0 does
        // count as one.
        if (tr.conditions.empty() && tr.exitTime < 0) {
            at.Fail("has neither conditions nor an exit time and is ignored");
            continue;
        }
        c->transitions.push_back(std::move(tr));
    }
    return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& name) {
    if (!Assets::IsPlainName(name)) {
        Log::Error("Animator controller name '{}' is not a plain name", name);
        return nullptr;
    }
    const std::string path = Assets::Path("animators/" + name + ".json");
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const AnimatorController>> cache;
    std::unique_lock lock(mutex);
    // Null results are cached too, so a missing or broken file is read and logged once and not
    // retried in this process.
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    lock.unlock();  // reading may load clips, which lock their own cache
    std::shared_ptr<const AnimatorController> c;
    std::string error;
    if (auto text = Files::ReadAll(path, &error)) {
        ReadPlace at(path);
        if (auto j = ParseJson(*text, at)) c = Parse(*j, name, path);
    } else {
        Log::Error("Animator controller '{}' does not exist ({})", name, path);
    }
    lock.lock();
    // Two threads may have read the same file while the lock was open. emplace keeps the first
    // entry, so both return the same controller and the later copy is dropped.
    return cache.emplace(path, c).first->second;
}

}  // namespace engine
