#pragma once
// An animation clip as data: curves that key child transforms, active flags and any
// registered component field over time (linear between keys; flags and text step), and
// events that call an operation by name at a set time.
//
//   {"length": 1.0, "loop": false,
//    "curves": [{"path": "Door", "property": "euler",
//                "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 90, 0]}]},
//               {"path": "Lamp", "property": "active", "keys": [{"time": 0.5, "value": false}]},
//               {"path": "Lamp", "component": "Light", "field": "color",
//                "keys": [{"time": 0, "value": [1, 1, 1, 1]}, {"time": 1, "value": [1, 0, 0, 1]}]}],
//    "events": [{"time": 0.5, "function": "DoorSoundFunction"},
//               {"time": 0.9, "function": "ShowInstruction", "argument": 2}]}
//
// `path` names a child of the animated object by names ("Arm/Hand"); "" is the object
// itself. Properties: "position", "rotation" (quaternion [x, y, z, w]), "euler"
// (degrees), "scale", "active". Without "length" a clip lasts until its last key or event.
#include "engine/scene/Reflect.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class CurveProperty { Position, Rotation, Euler, Scale, Active, Field };

struct AnimationKey {
    float time = 0;
    std::vector<float> numbers;  // the value as numbers, when it is numeric
    Json value;                  // the value as written
};

struct AnimationCurve {
    std::string path;
    CurveProperty property = CurveProperty::Position;
    std::string component;  // for Field: registered component type on the target
    std::string field;      // for Field: registered field name
    bool numeric = true;    // numbers interpolate; anything else steps
    std::vector<AnimationKey> keys;  // by time

    // The numbers at time t (numeric curves).
    std::vector<float> SampleNumbers(float t) const;
    // The value at time t as JSON (any curve), for writing a field; `wholeNumbers` rounds
    // numbers for a field that holds whole numbers.
    Json SampleJson(float t, bool wholeNumbers = false) const;
};

struct AnimationEvent {
    float time = 0;
    std::string function;
    OperationArg argument;
};

class AnimationClip {
public:
    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;  // by time

    // Reads a clip; each problem is logged at `at` (the file, and the clip's place in it)
    // and skipped.
    static std::shared_ptr<const AnimationClip> Parse(const Json& j, const std::string& name, ReadPlace& at);
    // <assets>/animations/NAME.json, read once and kept; null (logged) when missing or bad.
    static std::shared_ptr<const AnimationClip> Load(const std::string& name);
};


}  // namespace engine
