#pragma once
// Animator: named boolean parameters that the game sets and reads, and the state of the
// controller that reacts to them. The controller (assets/animators/NAME.json, see
// AnimatorController.h) is read the first time the animator is used; its parameters join
// those the scene set, with their defaults. The animation system advances every enabled
// animator once a frame, after the timed sequences, in game time.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AnimatorController;
class AnimationClip;

struct AnimatorParameter {
    std::string name;
    bool value = false;
    static void Reflect(Fields<AnimatorParameter>& f) { f.Field("name", &AnimatorParameter::name).Field("value", &AnimatorParameter::value); }
};

class Animator : public Component {
public:
    // Name of the controller in <assets>/animators/.
    std::string controller;
    std::vector<AnimatorParameter> parameters;
    // The state playing now. A scene (or a dump read back) may set it to start there.
    std::string currentState;
    float speed = 1;               // playback rate of every state
    bool useUnscaledTime = false;  // keep playing while the time scale is 0 (menus)

    Animator();
    ~Animator() override;

    // Setting a parameter the controller does not declare is logged once and ignored,
    // as is reading one (false).
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // Jumps to a state by name, from its start. An unknown state is logged and ignored.
    void Play(const std::string& state);
    const std::string& CurrentStateName() const {
        EnsureBound();
        return currentState;
    }
    // Seconds into the current state, and the same in lengths of its clip.
    double StateTime() const { return stateTime_; }
    float NormalizedTime() const;

    // One frame of the state machine: transitions, clip pose, events. Called by the
    // animation system.
    void Advance(float dt);

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Animator>& t) {
        t.Field("controller", &Animator::controller)
            .Field("parameters", &Animator::parameters)
            .Field("currentState", &Animator::currentState)
            .Field("speed", &Animator::speed)
            .Field("useUnscaledTime", &Animator::useUnscaledTime);
        t.Operation("Play", &Animator::Play);
    }

private:
    struct Binding;
    AnimatorParameter* Find(std::string_view name);
    void ReportMissing(std::string_view name) const;
    void EnsureBound() const;
    void Enter(int state);
    void Bind(const AnimationClip& clip, std::vector<Binding>& out);
    // The clip's pose at time t; transforms move `weight` of the way from where they are.
    void Apply(const AnimationClip& clip, float t, std::vector<Binding>& bindings, float weight);
    // False when the animator was switched off, destroyed or moved on by an event.
    bool FireEvents(const AnimationClip& clip, bool loop, double from, double to, bool inclusive);

    mutable std::vector<std::string> reported_;
    mutable bool bound_ = false;
    mutable std::shared_ptr<const AnimatorController> controller_;
    mutable std::string boundName_;
    int state_ = -1;
    double stateTime_ = 0;
    bool fresh_ = false;  // the state was just entered: events at its very start are due
    std::uint64_t entries_ = 0;  // counts state entries, so events can tell they were overtaken
    std::vector<Binding> bindings_;
    int boundState_ = -1;
    std::uint64_t boundEntry_ = 0;
    std::vector<std::string> reportedEvents_;
    // The state a cross-fade leaves: its time, how far the fade has come, and its bindings.
    int fadeState_ = -1;
    double fadeTime_ = 0;
    float fadeElapsed_ = 0, fadeDuration_ = 0;
    std::vector<Binding> fadeBindings_;
};

}  // namespace engine
