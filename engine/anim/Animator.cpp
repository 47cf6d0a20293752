/*
 * Plays a controller's states on an object: it picks transitions, moves clip time on, writes the
 * sampled curves and fires events. EnsureBound loads the controller on first use and enters the
 * start state. Each Advance then takes at most one transition, lays down the state being left
 * while a fade runs, and applies the current state over it. Bind looks up a clip's targets once
 * per entry into a state, and Apply and FireEvents work from the result. Both can set off other
 * code, so a weak reference to the animator is checked afterwards.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// However far one frame jumps, a looping clip's events fire for at most this many passes.
constexpr long long MaxPassesPerFrame = 64;

// Where in the clip a state is after `t` seconds.
float ClipTime(const AnimationClip& clip, bool loop, double t) {
    // A clip without length stays at its start, which also avoids dividing by zero in fmod.
    if (clip.length <= 0) return 0;
    // After 2.5 seconds a looping clip of 1 second is at 0.5, while one that does not loop stays
    // at 1.
    return loop ? static_cast<float>(std::fmod(t, static_cast<double>(clip.length)))
                : static_cast<float>(std::min(t, static_cast<double>(clip.length)));
}
}  // namespace

// A curve of a clip together with what it drives. `curve` points into the clip, so a binding must
// not outlive it; the references turn null when their object or component is destroyed.
// `component` and `field` are set for field curves only.
struct Animator::Binding {
    const AnimationCurve* curve = nullptr;
    Ref<GameObject> target;
    Ref<Component> component;
    const FieldInfo* field = nullptr;
    bool wholeNumbers = false;  // the field holds whole numbers
    bool broken = false;  // reported once; left alone from then on
};

Animator::Animator() = default;
// Constructor and destructor are defined here because Binding is a complete type only in this
// file.
Animator::~Animator() = default;

AnimatorParameter* Animator::Find(std::string_view name) {
    // Loads the controller if needed, so a parameter it declares can be set before the first
    // frame.
    EnsureBound();
    for (auto& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

bool Animator::HasParameter(std::string_view name) const {
    EnsureBound();
    return std::any_of(parameters.begin(), parameters.end(), [&](const auto& p) { return p.name == name; });
}

void Animator::ReportMissing(std::string_view name) const {
    if (std::find(reported_.begin(), reported_.end(), name) != reported_.end()) return;
    reported_.emplace_back(name);
    Log::Warning("Animator on '{}' has no parameter '{}'", Name(), name);
}

void Animator::SetBool(std::string_view name, bool value) {
    if (AnimatorParameter* p = Find(name)) p->value = value;
    else ReportMissing(name);
}

bool Animator::GetBool(std::string_view name) const {
    EnsureBound();
    for (auto& p : parameters)
        if (p.name == name) return p.value;
    ReportMissing(name);
    return false;
}

// Loads the controller on first use and again whenever its name changes. Const getters call this
// too, so the changes to the animator go through `self`.
void Animator::EnsureBound() const {
    if (bound_ && boundName_ == controller) return;
    auto* self = const_cast<Animator*>(this);
    // Marked before loading, so a controller that fails to load is not tried again on every call.
    bound_ = true;
    boundName_ = controller;
    controller_ = controller.empty() ? nullptr : AnimatorController::Load(controller);
    // -1 means that no state is playing, and it stays so if the load fails. The bindings go as
    // well, since they point into clips of the previous controller.
    self->state_ = -1;
    self->bindings_.clear();
    self->fadeBindings_.clear();
    self->boundState_ = -1;
    if (!controller_) return;
    // The controller's parameters join the scene's; values the scene set win.
    for (const auto& d : controller_->parameters)
        if (std::none_of(parameters.begin(), parameters.end(), [&](const auto& p) { return p.name == d.name; }))
            self->parameters.push_back({d.name, d.value});
    int start = controller_->defaultState;
    // A state name already set, by the scene or under an earlier controller, is resumed if this
    // controller has it.
    if (!currentState.empty()) {
        const int named = controller_->FindState(currentState);
        if (named >= 0) start = named;
        else Log::Warning("Animator on '{}': controller '{}' has no state '{}'", Name(), controller, currentState);
    }
    self->Enter(start);
}

// Starts a state from time 0. The raised entry count makes even a return to the same state count
// as new: its clip is bound again and an event pass begun earlier stops. `fresh_` lets events at
// time 0 fire on the next advance.
void Animator::Enter(int state) {
    fadeState_ = -1;  // a cut; a transition with a duration sets its fade after entering
    state_ = state;
    currentState = controller_->states[static_cast<std::size_t>(state)].name;
    stateTime_ = 0;
    fresh_ = true;
    ++entries_;
}

void Animator::Play(const std::string& state) {
    EnsureBound();
    const int s = controller_ ? controller_->FindState(state) : -1;
    if (s < 0) {
        Log::Warning("Animator on '{}': no state '{}' to play", Name(), state);
        return;
    }
    // Playing the state that is already current restarts it.
    Enter(s);
}

float Animator::NormalizedTime() const {
    if (!controller_ || state_ < 0) return 0;
    const auto& clip = controller_->states[static_cast<std::size_t>(state_)].clip;
    // A state without a clip counts as finished, so exit times up to 1 are met at once.
    if (!clip || clip->length <= 0) return 1;
    // Not wrapped: 5 seconds into a looping clip of 2 seconds gives 2.5, so an exit time above 1
    // waits for several passes.
    return static_cast<float>(stateTime_ / clip->length);
}

void Animator::OnEnable() {
    if (auto* system = GetWorld().GetSystem<AnimationSystem>()) system->Track(*this);
}

void Animator::OnDisable() {
    if (auto* system = GetWorld().GetSystem<AnimationSystem>()) system->Untrack(*this);
}

void Animator::Advance(float dt) {
    EnsureBound();
    if (!controller_ || state_ < 0) return;

    // One transition a frame: "Any State" ones first, then the current state's own.
    auto holds = [&](const AnimatorTransition& t) {
        // A negative exit time means no waiting.
        if (t.exitTime >= 0 && NormalizedTime() < t.exitTime) return false;
        for (const auto& c : t.conditions) {
            // A condition on a name that is not among the parameters compares against false.
            bool value = false;
            for (const auto& p : parameters)
                if (p.name == c.parameter) value = p.value;
            if (value != c.equals) return false;
        }
        return true;
    };
    const AnimatorTransition* taken = nullptr;
    // A `from` below 0 matches every state. A transition into the current state is passed over
    // here, or it would restart that state each frame while its conditions hold.
    for (const auto& t : controller_->transitions)
        if (t.from < 0 && t.to != state_ && holds(t)) {
            taken = &t;
            break;
        }
    if (!taken)
        for (const auto& t : controller_->transitions)
            if (t.from == state_ && holds(t)) {
                taken = &t;
                break;
            }
    if (taken) {
        const int left = state_;
        const double leftTime = stateTime_;
        // Tells whether `bindings_` belongs to this very entry of the state being left. It has to
        // be worked out before Enter, which raises the count.
        const bool current = boundState_ == state_ && boundEntry_ == entries_;
        Enter(taken->to);
        // Without a duration or a clip to fade from, the change is a cut. A fade still running was
        // ended by Enter, so going on from a half-faded state blends from that state alone.
        if (taken->duration > 0 && controller_->states[static_cast<std::size_t>(left)].clip) {
            fadeState_ = left;
            fadeTime_ = leftTime;
            fadeElapsed_ = 0;
            fadeDuration_ = taken->duration;
            fadeBindings_.clear();
            // The finished lookups are handed over instead of being made again; the new state
            // binds its own further down.
            if (current) fadeBindings_.swap(bindings_);
            else Bind(*controller_->states[static_cast<std::size_t>(left)].clip, fadeBindings_);
        }
    }

    const AnimatorState& state = controller_->states[static_cast<std::size_t>(state_)];
    const double from = stateTime_;
    // Kept before the flag is cleared, as FireEvents needs it at the end.
    const bool inclusive = fresh_;
    fresh_ = false;
    const double step = static_cast<double>(std::max(dt, 0.0f));
    // A negative speed counts as 0, so clip time does not run backwards.
    stateTime_ += step * std::max(state.speed * speed, 0.0f);
    float weight = 1;
    if (fadeState_ >= 0) {
        // The state being left plays on under the fade, and is laid down first.
        const AnimatorState& left = controller_->states[static_cast<std::size_t>(fadeState_)];
        fadeTime_ += step * std::max(left.speed * speed, 0.0f);
        // The fade runs on the frame's step without the speeds: with a duration of 0.5 and steps
        // of 0.1, the weight goes 0.2, 0.4 and so on up to 1.
        fadeElapsed_ += static_cast<float>(step);
        weight = std::min(fadeElapsed_ / fadeDuration_, 1.0f);
        Ref<Animator> self(this);
        const int playing = state_;
        Apply(*left.clip, ClipTime(*left.clip, left.Loops(), fadeTime_), fadeBindings_, 1);
        // Applying the old pose may destroy or disable this animator or start another state. In
        // those cases the rest of this frame must not run.
        if (!self || !IsActiveAndEnabled() || state_ != playing) return;
        if (weight >= 1) {
            fadeState_ = -1;
            fadeBindings_.clear();
        }
    }
    if (!state.clip) return;
    const AnimationClip& clip = *state.clip;
    // Binding again on each entry finds children and components that have changed since the last
    // one.
    if (boundState_ != state_ || boundEntry_ != entries_) {
        Bind(clip, bindings_);
        boundState_ = state_;
        boundEntry_ = entries_;
    }
    Apply(clip, ClipTime(clip, state.Loops(), stateTime_), bindings_, weight);
    // Events come after the pose, so receivers see the object as it stands at this time. The times
    // passed are not wrapped, which lets FireEvents tell the passes of a loop apart.
    if (!clip.events.empty()) FireEvents(clip, state.Loops(), from, stateTime_, inclusive);
}

// Makes one binding per curve, in the clip's order. A curve without a target is kept as broken, so
// the warning comes once per binding and Apply skips it.
void Animator::Bind(const AnimationClip& clip, std::vector<Binding>& out) {
    out.clear();
    for (const AnimationCurve& curve : clip.curves) {
        Binding b;
        b.curve = &curve;
        Transform* t = curve.path.empty() ? &GetTransform() : GetTransform().Find(curve.path);
        if (!t) {
            Log::Warning("Animator on '{}': clip '{}' keys '{}', which is not among its children", Name(), clip.name,
                         curve.path);
            b.broken = true;
        } else {
            b.target = &t->GetGameObject();
        }
        if (!b.broken && curve.property == CurveProperty::Field) {
            Component* c = t->GetGameObject().GetComponent(curve.component);
            const FieldInfo* f = c && c->Type() ? c->Type()->FindField(curve.field) : nullptr;
            if (!f) {
                Log::Warning("Animator on '{}': clip '{}' keys {}.{} of '{}', which it does not have", Name(),
                             clip.name, curve.component, curve.field, t->GetGameObject().Name());
                b.broken = true;
            } else {
                b.component = c;
                b.field = f;
                WriteContext w;
                w.idOf = [](const GameObject& o) { return o.Id(); };
                // The field is written out once just to see what it holds. If its value, or the
                // first entry of its list, is a whole number, sampled values are rounded for it.
                const Json now = f->write(c->Type()->self(c), w);
                b.wholeNumbers = now.is_number_integer() || (now.is_array() && !now.empty() && now[0].is_number_integer());
            }
        }
        out.push_back(std::move(b));
    }
}

// Below full weight, position, rotation and scale mix from what the target holds now. In a fade
// that is the pose the old clip has just written: 0 there and 10 here at weight 0.25 give 2.5.
// Where the old clip does not key the property, the mix starts from the value already there. Flags
// and fields ignore the weight.
void Animator::Apply(const AnimationClip& clip, float t, std::vector<Binding>& bindings, float weight) {
    Ref<Animator> self(this);
    for (Binding& b : bindings) {
        if (b.broken) continue;
        GameObject* target = b.target.Get();
        if (!target) continue;  // destroyed since
        const AnimationCurve& c = *b.curve;
        Transform& tr = target->GetTransform();
        switch (c.property) {
            case CurveProperty::Position: {
                const auto v = c.SampleNumbers(t);
                const Vec3 p(v[0], v[1], v[2]);
                tr.SetLocalPosition(weight >= 1 ? p : glm::mix(tr.LocalPosition(), p, weight));
                break;
            }
            case CurveProperty::Rotation: {
                const auto v = c.SampleNumbers(t);
                // Keys need not have unit length: [0, 0, 0, 2] becomes [0, 0, 0, 1].
                const Quat q = glm::normalize(Quat(v[3], v[0], v[1], v[2]));
                tr.SetLocalRotation(weight >= 1 ? q : Math::Slerp(tr.LocalRotation(), q, weight));
                break;
            }
            case CurveProperty::Euler: {
                const auto v = c.SampleNumbers(t);
                // Partial weights blend as rotations and not angle by angle.
                if (weight >= 1) tr.SetLocalEulerAngles(Vec3(v[0], v[1], v[2]));
                else tr.SetLocalRotation(Math::Slerp(tr.LocalRotation(), Math::Euler(Vec3(v[0], v[1], v[2])), weight));
                break;
            }
            case CurveProperty::Scale: {
                const auto v = c.SampleNumbers(t);
                const Vec3 sc(v[0], v[1], v[2]);
                tr.SetLocalScale(weight >= 1 ? sc : glm::mix(tr.LocalScale(), sc, weight));
                break;
            }
            case CurveProperty::Active: {
                const bool on = c.SampleJson(t).get<bool>();
                if (target->ActiveSelf() != on) target->SetActive(on);
                if (!self || !IsActiveAndEnabled()) return;  // it switched itself off
                break;
            }
            case CurveProperty::Field: {
                Component* comp = b.component.Get();
                if (!comp) continue;
                ReadContext r;
                r.file = "clip " + clip.name;
                r.object = target->Name();
                r.component = c.component;
                r.field = c.field;
                b.field->read(comp->Type()->self(comp), c.SampleJson(t, b.wholeNumbers), r);
                // After a failed read the curve rests until the clip is bound again.
                if (r.errors > 0) b.broken = true;  // logged once by the read
                break;
            }
        }
    }
}

// Fires the events passed between two unwrapped times, in order. Returns false when a receiver
// ended the run by destroying or disabling the animator or by entering a state.
bool Animator::FireEvents(const AnimationClip& clip, bool loop, double from, double to, bool inclusive) {
    Ref<Animator> self(this);
    const std::uint64_t entry = entries_;
    GameObject& object = GetGameObject();
    auto fire = [&](const AnimationEvent& e) {
        bool received = false;
        // Every component of the object with an operation of that name hears it.
        std::vector<Ref<Component>> receivers;
        // Receivers are collected before any is called, since a call may add or remove components
        // of the object.
        for (const auto& c : object.Components())
            if (c->Type() && c->Type()->FindOperation(e.function)) receivers.emplace_back(c.get());
        for (auto& ref : receivers) {
            Component* c = ref.Get();
            if (!c || !c->IsActiveAndEnabled()) continue;
            c->Type()->Call(*c, e.function, e.argument);
            received = true;
            // Checked at once, because the code below uses members of the animator.
            if (!self) return false;
        }
        if (!received && std::find(reportedEvents_.begin(), reportedEvents_.end(), e.function) == reportedEvents_.end()) {
            reportedEvents_.push_back(e.function);
            Log::Warning("Animator on '{}': nothing on the object takes the event '{}' of clip '{}'", Name(), e.function,
                         clip.name);
        }
        return self && IsActiveAndEnabled() && entries_ == entry;
    };
    const double length = clip.length;
    if (!loop || length <= 0) {
        // Time past the end counts as the end: going from 0.9 to 1.2 in a clip of length 1 fires
        // an event at 1.0, and the next frame, starting at 1.2, finds nothing.
        const double end = std::min(to, std::max(length, 0.0));
        for (const AnimationEvent& e : clip.events) {
            const double t = e.time;
            // The start is left out and the end included, so an event exactly on a frame boundary
            // fires in one frame and not in both. The first frame of a state includes its start.
            if ((t > from || (inclusive && t >= from)) && t <= end)
                if (!fire(e)) return false;
        }
        return true;
    }
    // With length 2, going from 3.5 to 4.5 touches passes 1 and 2: an event at 1.8 falls at 3.8
    // and one at 0.25 at 4.25, and both fire.
    long long first = static_cast<long long>(std::floor(from / length));
    const long long last = static_cast<long long>(std::floor(to / length));
    // After a huge jump the latest passes are kept: from pass 0 to pass 1000, firing starts at
    // 937.
    first = std::max(first, last - MaxPassesPerFrame + 1);
    for (long long pass = first; pass <= last; ++pass) {
        const double base = static_cast<double>(pass) * length;
        for (const AnimationEvent& e : clip.events) {
            const double t = base + e.time;
            if ((t > from || (inclusive && t >= from)) && t <= to)
                if (!fire(e)) return false;
        }
    }
    return true;
}

}  // namespace engine
