#pragma once
// A key for a button: when the named input button goes down ("Cancel" is Escape and a
// pad's B), the Button on this object is clicked as a click at its centre would click it.
// So a shortcut obeys what the pointer obeys: nothing fires while a modal panel or a
// full-screen advert covers its button, or while the button is not interactable. The UI
// system presses them (UiSystem), after the pointers, at most one per input button and
// frame: the topmost reachable one.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

#include <string>

namespace engine {

class ButtonShortcut : public Component {
public:
    std::string button = "Cancel";  // name of an input button (InputState)

    static void Reflect(TypeBuilder<ButtonShortcut>& t) { t.Field("button", &ButtonShortcut::button); }
};

}  // namespace engine
