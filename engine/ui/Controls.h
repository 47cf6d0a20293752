#pragma once
// UI controls the player presses or drags, and what they call.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiEvent.h"

#include <string>
#include <vector>

namespace engine {

// Clicked through Ui::Click (the UI system's pointer handling or an input script). The
// Image on the same object is drawn tinted by the colour of the button's state.
class Button : public Component {
public:
    bool interactable = true;
    UiEvent onClick;
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};  // mouse over it
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};  // not interactable

    static void Reflect(TypeBuilder<Button>& t) {
        t.Field("interactable", &Button::interactable)
            .Field("onClick", &Button::onClick)
            .Field("normalColor", &Button::normalColor)
            .Field("highlightedColor", &Button::highlightedColor)
            .Field("pressedColor", &Button::pressedColor)
            .Field("disabledColor", &Button::disabledColor);
    }
};

// A horizontal slider, left to right. With fillRect and handleRect set, their anchors follow
// the value (the fill stretches from the left, the handle sits at the value) and the
// handle's parent is the area the pointer drags over; without them the slider is drawn
// as a plain track, fill and handle in its own rectangle.
class Slider : public Component {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    UiEvent onValueChanged;  // called with the new value (float)
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;

    // Where the value sits between minValue and maxValue, 0..1.
    float NormalizedValue() const;
    // Moves the fill and handle anchors to the value.
    void UpdateVisuals();
    void OnEnable() override { UpdateVisuals(); }

    // Within [minValue, maxValue], rounded when wholeNumbers is set.
    float Value() const { return Constrain(value_); }
    // Notifies onValueChanged when the value changes.
    void SetValue(float value);

    static void Reflect(TypeBuilder<Slider>& t) {
        t.Field("minValue", &Slider::minValue)
            .Field("maxValue", &Slider::maxValue)
            .Field("value", &Slider::value_)
            .Field("wholeNumbers", &Slider::wholeNumbers)
            .Field("interactable", &Slider::interactable)
            .Field("onValueChanged", &Slider::onValueChanged)
            .Field("fillRect", &Slider::fillRect)
            .Field("handleRect", &Slider::handleRect);
        t.Operation("SetValue", &Slider::SetValue);
    }

private:
    float Constrain(float value) const;
    float value_ = 0;  // as read from the scene; Value() constrains it
};

// A click opens the list of options under it (above it when there is no room below); a
// click on an option chooses it, a click anywhere else closes the list. The chosen option
// shows in captionText when set, else it is drawn over the dropdown's own rectangle.
class Dropdown : public Component {
public:
    std::vector<std::string> options;
    bool interactable = true;
    UiEvent onValueChanged;  // called with the new index (int)
    Ref<Text> captionText;

    // Writes the chosen option into captionText.
    void UpdateCaption();
    void OnEnable() override { UpdateCaption(); }

    // Index of the chosen option, within the options (0 when there are none).
    int Value() const { return Constrain(value_); }
    // Notifies onValueChanged when the index changes.
    void SetValue(int index);

    static void Reflect(TypeBuilder<Dropdown>& t) {
        t.Field("options", &Dropdown::options)
            .Field("value", &Dropdown::value_)
            .Field("interactable", &Dropdown::interactable)
            .Field("onValueChanged", &Dropdown::onValueChanged)
            .Field("captionText", &Dropdown::captionText);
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
