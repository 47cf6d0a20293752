#include "engine/ui/UiEvent.h"

#include "engine/platform/Log.h"

namespace engine {

namespace {
void Run(const UiBinding& b, const OperationArg& value) {
    GameObject* target = b.target.Get();
    if (!target) {
        Log::Error("UI event: the target of {}.{} is missing", b.component, b.operation);
        return;
    }
    // Showing and hiding an object is wired straight to the object, as a menu button that
    // opens its panel does: {"component": "GameObject", "operation": "SetActive", "arg": 0|1}.
    if (b.component == "GameObject" && b.operation == "SetActive") {
        if (b.arg) target->SetActive(*b.arg != 0);
        else Log::Error("UI event: GameObject.SetActive on '{}' needs an argument (0 or 1)", target->Name());
        return;
    }
    Component* c = target->GetComponent(b.component);
    if (!c) {
        Log::Error("UI event: '{}' has no component '{}' (for {}.{})", target->Name(), b.component, b.component,
                   b.operation);
        return;
    }
    // Call logs an unknown operation or an argument it cannot take.
    c->Type()->Call(*c, b.operation, b.arg ? OperationArg(*b.arg) : value);
}
}  // namespace

void UiEvent::Invoke() const { Invoke(OperationArg{}); }

void UiEvent::Invoke(const OperationArg& value) const {
    // A copy: an operation may change this very list (or free the control at the end of the walk).
    const std::vector<UiBinding> calls = bindings;
    for (const UiBinding& b : calls) Run(b, value);
}

Json Codec<UiBinding>::Write(const UiBinding& b, WriteContext& w) {
    Json j{{"target", Codec<Ref<GameObject>>::Write(b.target, w)}, {"component", b.component}, {"operation", b.operation}};
    if (b.arg) j["arg"] = *b.arg;
    return j;
}

void Codec<UiBinding>::Read(const Json& j, UiBinding& b, ReadContext& r) {
    if (!j.is_object()) {
        r.Fail("expected {\"target\", \"component\", \"operation\"[, \"arg\"]}");
        return;
    }
    const std::string base = r.field;
    for (const char* required : {"target", "component", "operation"})
        if (!j.contains(required)) r.Fail(std::string("missing \"") + required + "\"");
    for (auto it = j.begin(); it != j.end(); ++it) {
        r.field = base + "." + it.key();
        if (it.key() == "target") Codec<Ref<GameObject>>::Read(it.value(), b.target, r);
        else if (it.key() == "component") Codec<std::string>::Read(it.value(), b.component, r);
        else if (it.key() == "operation") Codec<std::string>::Read(it.value(), b.operation, r);
        else if (it.key() == "arg") {
            int arg = 0;
            const int errorsBefore = r.errors;
            Codec<int>::Read(it.value(), arg, r);
            if (r.errors == errorsBefore) b.arg = arg;
        } else r.Fail("unknown field");
    }
    r.field = base;
}

}  // namespace engine
