#pragma once
// What a button press, slider move or pointer event calls: a list of operations on
// components, each named by object, component type and operation, as the scene files
// write them:
//
//   "onClick": [{"target": {"object": 12}, "component": "GameController",
//                "operation": "ShowInstruction", "arg": 2}]
//
// "arg" is optional; without it the operation gets the control's value (a slider's
// float, a drop-down's index) or nothing.
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

struct UiBinding {
    Ref<GameObject> target;
    std::string component;
    std::string operation;
    std::optional<int> arg;
};

struct UiEvent {
    std::vector<UiBinding> bindings;

    // Runs every binding in order. A binding that cannot run (target gone, no such
    // component or operation) is logged and the others still run.
    void Invoke() const;
    // As Invoke, passing `value` to the bindings that have no argument of their own.
    void Invoke(const OperationArg& value) const;
};

template <>
struct Codec<UiBinding> {
    static Json Write(const UiBinding& b, WriteContext& w);
    static void Read(const Json& j, UiBinding& b, ReadContext& r);
};

// Written as the list of its bindings.
template <>
struct Codec<UiEvent> {
    static Json Write(const UiEvent& e, WriteContext& w) { return Codec<std::vector<UiBinding>>::Write(e.bindings, w); }
    static void Read(const Json& j, UiEvent& e, ReadContext& r) { Codec<std::vector<UiBinding>>::Read(j, e.bindings, r); }
};

}  // namespace engine
