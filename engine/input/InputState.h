#pragma once
// Everything the game can ask about input in one frame: keys, mouse buttons, the pointer,
// touches, typed text, and the named axes and buttons built on top of them.
//
// An input source reports what happened (SetKey, SetPointer, ...) between ClearFrame and
// UpdateAxes at the start of each frame; "pressed" and "released" then hold for exactly
// that frame.
#include "engine/input/Key.h"
#include "engine/math/Math.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0, 0};       // pixels, origin bottom-left
    Vec2 deltaPosition{0, 0};  // movement this frame
    TouchPhase phase = TouchPhase::Began;
};

// Told of every report a source makes, in order, while it is set (a recording of a run).
class InputObserver {
public:
    virtual ~InputObserver() = default;
    virtual void OnKey(Key key, bool down) = 0;
    virtual void OnMouseButton(int button, bool down) = 0;
    virtual void OnPadButton(PadButton button, bool down) = 0;
    virtual void OnPointer(Vec2 position) = 0;
    virtual void OnTouch(int fingerId, Vec2 position, TouchPhase phase) = 0;
    virtual void OnText(std::string_view text) = 0;
    virtual void OnAxis(std::string_view name, std::optional<float> value) = 0;  // none: cleared
    virtual void OnButton(std::string_view name, bool down) = 0;
    // A scripted command that reaches past the state (a click on a named object, a call),
    // as its script line without the time.
    virtual void OnCommand(std::string_view line) = 0;
};

// A named axis driven by keys (smoothed) or by the pointer's movement (not smoothed).
struct AxisDefinition {
    enum class Source { Keys, PointerX, PointerY };
    std::string name;
    Source source = Source::Keys;
    std::vector<Key> negative{};
    std::vector<Key> positive{};
    float sensitivity = 3;      // units per second towards a held direction
    float gravity = 3;          // units per second back to 0 when nothing is held
    bool snap = true;           // jump to 0 when the direction reverses
    float pointerScale = 0.1f;  // axis units per pixel of pointer movement
};

// A named button: held while any of its keys, mouse buttons or pad buttons is.
struct ButtonDefinition {
    std::string name;
    std::vector<Key> keys;
    std::vector<int> mouseButtons{};
    std::vector<PadButton> padButtons{};
};

// The buttons every input state starts with, in order.
const std::vector<ButtonDefinition>& DefaultButtons();

class InputState {
public:
    static constexpr int MouseButtonCount = 3;

    // Starts with the built-in axes (Horizontal, Vertical, Mouse X, Mouse Y) and buttons
    // (Jump, Fire1, Submit, Cancel, and the gameplay actions Use, Drop, Door, Lock, Drink,
    // Hints; DefaultButtons lists them with their keys and pad buttons).
    InputState();

    void AddAxis(AxisDefinition axis);
    void AddButton(ButtonDefinition button);

    // ---- the frame ----
    // Before the source reports: forgets this frame's presses, releases, movement, text and
    // finished touches.
    void ClearFrame();
    // After the source has reported: moves the smoothed axes towards their keys.
    void UpdateAxes(float unscaledDt);

    // ---- what a source reports ----
    void SetKey(Key key, bool down);
    void SetMouseButton(int button, bool down);  // 0 left, 1 right, 2 middle
    void SetPadButton(PadButton button, bool down);
    void SetPointer(Vec2 position);              // pixels, origin bottom-left
    // Began, Moved, Ended or Canceled; Stationary is what an unmoved touch becomes.
    void SetTouch(int fingerId, Vec2 position, TouchPhase phase);
    void AddText(std::string_view text);
    // A value set directly replaces the axis' keys (raw and smoothed) until cleared;
    // once cleared the keys drive it again from rest. False (logged) for an unknown axis.
    bool SetAxis(std::string_view name, float value);
    bool ClearAxis(std::string_view name);
    // Holds or releases a named button as if one of its keys were. False for an unknown one.
    bool SetButton(std::string_view name, bool down);

    // While set, every report above is passed on to `observer` (not owned; nullptr: none).
    void SetObserver(InputObserver* observer) { observer_ = observer; }
    // For sources whose commands act past the state; passed on to the observer.
    void NoteCommand(std::string_view line) {
        if (observer_) observer_->OnCommand(line);
    }

    // ---- what the game reads ----
    bool GetKey(Key key) const;
    bool GetKeyDown(Key key) const;
    bool GetKeyUp(Key key) const;
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    bool GetPadButton(PadButton button) const;
    bool GetPadButtonDown(PadButton button) const;
    // The definition of a named button (its keys and pad buttons, e.g. for a key hint);
    // nullptr for an unknown name.
    const ButtonDefinition* FindButtonDefinition(std::string_view name) const;
    // The same for a named axis.
    const AxisDefinition* FindAxisDefinition(std::string_view name) const;
    Vec2 PointerPosition() const { return pointer_; }
    Vec2 PointerDelta() const { return pointerDelta_; }
    const std::vector<Touch>& Touches() const { return touches_; }
    const std::string& Text() const { return text_; }
    // Unknown names are logged once each and read as 0 / false.
    float GetAxis(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    // GetButtonDown as if the mouse's buttons were not part of it (a mouse press the UI
    // took is that element's, not also the button's).
    bool GetButtonDownWithoutMouse(std::string_view name) const;
    // Whether any named button went down this frame.
    bool AnyButtonDown() const;

private:
    struct Switch {
        bool held = false;
        bool pressed = false;   // went down this frame
        bool released = false;  // went up this frame
        void Set(bool down);
        void ClearFrame() { pressed = released = false; }
    };
    struct Axis {
        AxisDefinition definition;
        float value = 0;  // smoothed
        std::optional<float> direct{};
    };
    struct Button {
        ButtonDefinition definition;
        Switch scripted{};
        bool wasHeld = false;  // at the end of the previous frame
    };

    const Switch* MouseSwitch(int button) const;
    const Switch& PadSwitch(PadButton button) const;  // button < Count
    const Axis* FindAxis(std::string_view name) const;
    Axis* FindAxis(std::string_view name);
    const Button* FindButton(std::string_view name) const;
    Button* FindButton(std::string_view name);
    float KeysRaw(const Axis& axis) const;
    float Raw(const Axis& axis) const;
    bool Held(const Button& button) const;
    bool AnyPressed(const Button& button, bool countMouse = true) const;
    bool AnyReleased(const Button& button) const;
    void ReportUnknown(std::string_view what, std::string_view name) const;

    std::array<Switch, KeyCount> keys_{};
    std::array<Switch, MouseButtonCount> mouse_{};
    std::array<Switch, PadButtonCount> pad_{};
    Vec2 pointer_{0, 0};
    Vec2 pointerDelta_{0, 0};
    bool pointerKnown_ = false;  // the first position reported is not a movement
    std::vector<Touch> touches_;
    std::string text_;
    std::vector<Axis> axes_;
    std::vector<Button> buttons_;
    mutable std::vector<std::string> reported_;
    InputObserver* observer_ = nullptr;
};

}  // namespace engine
