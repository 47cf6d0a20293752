#pragma once
// An animator controller as data (assets/animators/NAME.json): boolean parameters with
// their defaults, states that play a clip, and transitions on parameter conditions.
//
//   {"parameters": [{"name": "Open", "default": false}],
//    "defaultState": "Closed",
//    "states": [{"name": "Closed", "clip": "DoorShut"}, {"name": "Opening", "clip": "DoorOpen", "speed": 1}],
//    "transitions": [{"from": "Closed", "to": "Opening", "conditions": [{"parameter": "Open", "equals": true}]},
//                    {"from": "Any State", "to": "Closed", "conditions": [{"parameter": "Open", "equals": false}]},
//                    {"from": "Opening", "to": "Closed", "exitTime": 1}],
//    "clips": {"DoorOpen": {...clip...}}}
//
// A state's clip is looked up in the file's own "clips" first, then among the animations
// of the controller's "model" (a glTF model under assets/models/, whose clips key its nodes
// by path from the object the model was placed on: put the Animator there), then in
// assets/animations/. A state's "events" (as in a clip) join its clip's; its "loop"
// (true/false) overrides the clip's own; a
// transition's "duration" (seconds, default 0) cross-fades from the pose of the state it
// leaves to the one it enters. Transitions from "Any State" are tried before the current state's
// own, in the order written, and never restart the state they lead to. With "exitTime"
// a transition waits until the state has played that many times its clip's length.
#include "engine/anim/AnimationClip.h"
#include "engine/scene/Reflect.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AnimatorCondition {
    std::string parameter;
    bool equals = true;
};

struct AnimatorTransition {
    int from = -1;  // -1: any state
    int to = 0;
    float exitTime = -1;  // < 0: none
    float duration = 0;   // seconds of cross-fade; 0 cuts
    std::vector<AnimatorCondition> conditions;
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // may be null: the state only waits
    float speed = 1;
    int loop = -1;  // -1: as the clip says; 0 plays once, 1 loops

    bool Loops() const { return loop < 0 ? clip && clip->loop : loop == 1; }
};

struct AnimatorParameterDefault {
    std::string name;
    bool value = false;
};

class AnimatorController {
public:
    static constexpr std::string_view AnyState = "Any State";

    std::string name;
    std::vector<AnimatorParameterDefault> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    int defaultState = 0;

    int FindState(std::string_view state) const;

    // Reads a controller; each problem is logged naming `file` and skipped. Null when it
    // has no state at all.
    static std::shared_ptr<const AnimatorController> Parse(const Json& j, const std::string& name,
                                                           const std::string& file);
    // <assets>/animators/NAME.json, read once per path and kept; null (logged) when missing.
    static std::shared_ptr<const AnimatorController> Load(const std::string& name);
};

}  // namespace engine
