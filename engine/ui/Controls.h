#pragma once
// UI controls the player presses or drags, and what they call.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/UiEvent.h"

#include <string>
#include <vector>

namespace engine {

// Clicked through Ui::Click (the renderer's hit test or an input script).
class Button : public Component {
public:
    bool interactable = true;
    UiEvent onClick;

    static void Reflect(TypeBuilder<Button>& t) {
        t.Field("interactable", &Button::interactable).Field("onClick", &Button::onClick);
    }
};

class Slider : public Component {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    UiEvent onValueChanged;  // called with the new value (float)

    // Within [minValue, maxValue], rounded when wholeNumbers is set.
    float Value() const { return Constrain(value_); }
    // Notifies onValueChanged when the value changes.
    void SetValue(float value);

    static void Reflect(TypeBuilder<Slider>& t) {
        t.Field("minValue", &Slider::minValue)
            .Field("maxValue", &Slider::maxValue)
            .Field("value", &Slider::value_)
            .Field("wholeNumbers", &Slider::wholeNumbers)
            .Field("onValueChanged", &Slider::onValueChanged);
        t.Operation("SetValue", &Slider::SetValue);
    }

private:
    float Constrain(float value) const;
    float value_ = 0;  // as read from the scene; Value() constrains it
};

class Dropdown : public Component {
public:
    std::vector<std::string> options;
    UiEvent onValueChanged;  // called with the new index (int)

    // Index of the chosen option, within the options (0 when there are none).
    int Value() const { return Constrain(value_); }
    // Notifies onValueChanged when the index changes.
    void SetValue(int index);

    static void Reflect(TypeBuilder<Dropdown>& t) {
        t.Field("options", &Dropdown::options)
            .Field("value", &Dropdown::value_)
            .Field("onValueChanged", &Dropdown::onValueChanged);
        t.Operation("SetValue", &Dropdown::SetValue);
    }

private:
    int Constrain(int index) const;
    int value_ = 0;
};

// Pointer presses on any element (hold-to-walk pads and the like), through
// Ui::PointerDown / Ui::PointerUp.
class EventTrigger : public Component {
public:
    UiEvent pointerDown;
    UiEvent pointerUp;

    static void Reflect(TypeBuilder<EventTrigger>& t) {
        t.Field("pointerDown", &EventTrigger::pointerDown).Field("pointerUp", &EventTrigger::pointerUp);
    }
};

}  // namespace engine
