/*
 * Collects raw input reports into per-frame state and answers queries by key, button or axis name.
 * ClearFrame drops the last frame's events, a source then reports through the setters, and
 * UpdateAxes finally smooths the key-driven axes. Keys, mouse and pad buttons are stored as
 * Switches holding a level and two edge flags. Named buttons and axes mostly compute their answers
 * from those switches when asked, keeping only what cannot be derived: a scripted switch, last
 * frame's held state, a smoothed value or a directly set one.
 */
#include "engine/input/InputState.h"

#include "engine/platform/Log.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {
// An empty list gives false, so a button without mouse or pad bindings simply gets nothing from
// them.
template <class List>
bool AnyOf(const List& list, auto&& test) {
    return std::any_of(list.begin(), list.end(), test);
}
}  // namespace

// Only a change of level raises a flag. A press and release within one frame leave both flags set
// and held false, so a quick tap is still seen.
void InputState::Switch::Set(bool down) {
    if (down == held) return;  // key repeat, or a release of something never pressed
    held = down;
    (down ? pressed : released) = true;
}

InputState::InputState() {
    AddAxis({.name = "Horizontal", .negative = {Key::A, Key::Left}, .positive = {Key::D, Key::Right}});
    AddAxis({.name = "Vertical", .negative = {Key::S, Key::Down}, .positive = {Key::W, Key::Up}});
    AddAxis({.name = "Mouse X", .source = AxisDefinition::Source::PointerX});
    AddAxis({.name = "Mouse Y", .source = AxisDefinition::Source::PointerY});
    for (const ButtonDefinition& b : DefaultButtons()) AddButton(b);
}

// The gameplay actions each have a key and a pad button beside the on-screen button, as a
// PC player expects; the settings rebind them through AddButton.
const std::vector<ButtonDefinition>& DefaultButtons() {
    using P = PadButton;
    // Built once, on first use. Bindings may overlap: pad button A belongs to both Jump and
    // Submit, so one press triggers both, and readers choose by name.
    static const std::vector<ButtonDefinition> buttons{
        {.name = "Jump", .keys = {Key::Space}, .padButtons = {P::A}},
        {.name = "Fire1", .keys = {Key::LeftControl}, .mouseButtons = {0}, .padButtons = {P::RightShoulder}},
        {.name = "Submit", .keys = {Key::Enter}, .padButtons = {P::A}},
        {.name = "Cancel", .keys = {Key::Escape}, .padButtons = {P::B}},
        {.name = "Use", .keys = {Key::E}, .padButtons = {P::X}},
        {.name = "Drop", .keys = {Key::G}, .padButtons = {P::Y}},
        {.name = "Door", .keys = {Key::F}, .padButtons = {P::DPadUp}},
        {.name = "Lock", .keys = {Key::R}, .padButtons = {P::DPadRight}},
        {.name = "Drink", .keys = {Key::Q}, .padButtons = {P::DPadDown}},
        {.name = "Hints", .keys = {Key::H}, .padButtons = {P::Back}},
    };
    return buttons;
}

// Names stay unique: adding a known name replaces the whole entry in place, which also discards
// its smoothed value and any value set directly.
void InputState::AddAxis(AxisDefinition axis) {
    if (Axis* existing = FindAxis(axis.name)) *existing = Axis{std::move(axis)};
    else axes_.push_back(Axis{std::move(axis)});
}

// As with axes, a known name is replaced in place. The scripted switch and wasHeld start over as
// false.
void InputState::AddButton(ButtonDefinition button) {
    if (Button* existing = FindButton(button.name)) *existing = Button{std::move(button)};
    else buttons_.push_back(Button{std::move(button)});
}

// ---------------------------------------------------------------- the frame

void InputState::ClearFrame() {
    for (Button& b : buttons_) {
        // Must be taken before the new reports arrive, while the switches still hold last frame's
        // final levels. GetButtonDown relies on it to tell a new press from a button that was
        // already held.
        b.wasHeld = Held(b);
        b.scripted.ClearFrame();
    }
    for (Switch& k : keys_) k.ClearFrame();
    for (Switch& m : mouse_) m.ClearFrame();
    for (Switch& p : pad_) p.ClearFrame();
    pointerDelta_ = {0, 0};
    text_.clear();
    // A finished touch is removed only now, so the game could read its Ended or Canceled phase for
    // the frame in which it was reported. The survivors become Stationary until the source reports
    // them again.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
    }
}

void InputState::UpdateAxes(float unscaledDt) {
    for (Axis& a : axes_) {
        // Pointer axes have nothing to smooth; Raw computes them from the frame's movement when
        // they are read.
        if (a.definition.source != AxisDefinition::Source::Keys) continue;
        if (a.direct) {
            a.value = *a.direct;
            continue;
        }
        const float target = KeysRaw(a);
        // With the value at 0.6 and the opposite key held, snap drops it to 0 and the step below
        // continues from there. At sensitivity 3 and a step of 0.1 s it ends at -0.3; without snap
        // it would only fall to 0.3.
        if (a.definition.snap && target != 0 && a.value != 0 && (target > 0) != (a.value > 0)) a.value = 0;
        // Opposite keys held together also give target 0, so the axis then returns to rest at the
        // gravity rate.
        const float rate = target != 0 ? a.definition.sensitivity : a.definition.gravity;
        a.value = Math::MoveTowards(a.value, target, rate * unscaledDt);
    }
}

// ---------------------------------------------------------------- reports

void InputState::SetKey(Key key, bool down) {
    // The observer is told before the range check, so it receives even a report that is then
    // ignored. The other setters keep the same order.
    if (observer_) observer_->OnKey(key, down);
    auto i = static_cast<std::size_t>(key);
    if (i < KeyCount) keys_[i].Set(down);
}

void InputState::SetMouseButton(int button, bool down) {
    if (observer_) observer_->OnMouseButton(button, down);
    if (button >= 0 && button < MouseButtonCount) mouse_[static_cast<std::size_t>(button)].Set(down);
    else ReportUnknown("mouse button", std::to_string(button));
}

void InputState::SetPadButton(PadButton button, bool down) {
    if (observer_) observer_->OnPadButton(button, down);
    auto i = static_cast<std::size_t>(button);
    if (i < PadButtonCount) pad_[i].Set(down);
}

// Several reports in one frame add up: x going 100, 104, 110 gives a delta of 10. ClearFrame
// zeroes the delta but keeps the position, so the next frame measures from the last known point.
void InputState::SetPointer(Vec2 position) {
    if (observer_) observer_->OnPointer(position);
    if (pointerKnown_) pointerDelta_ += position - pointer_;
    pointer_ = position;
    pointerKnown_ = true;
}

void InputState::SetTouch(int fingerId, Vec2 position, TouchPhase phase) {
    if (observer_) observer_->OnTouch(fingerId, position, phase);
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == fingerId; });
    // A finger not in the list starts a new touch with whatever phase was reported and no
    // movement, since there is no earlier position to measure from.
    if (it == touches_.end()) {
        touches_.push_back({fingerId, position, {0, 0}, phase});
        return;
    }
    // The delta must be added before the position is overwritten. It accumulates over all reports
    // of the frame.
    it->deltaPosition += position - it->position;
    it->position = position;
    // A touch that began this frame is still "began" when it moves within the same frame.
    if (!(it->phase == TouchPhase::Began && phase == TouchPhase::Moved)) it->phase = phase;
}

void InputState::AddText(std::string_view text) {
    if (observer_) observer_->OnText(text);
    text_ += text;
}

bool InputState::SetAxis(std::string_view name, float value) {
    if (observer_) observer_->OnAxis(name, value);
    Axis* a = FindAxis(name);
    if (!a) {
        ReportUnknown("input axis", name);
        return false;
    }
    // Setting `direct` makes reads bypass the keys, or the pointer for a pointer axis. It lasts
    // across frames, as ClearFrame leaves it alone.
    a->direct = value;
    a->value = value;
    return true;
}

bool InputState::ClearAxis(std::string_view name) {
    if (observer_) observer_->OnAxis(name, std::nullopt);
    Axis* a = FindAxis(name);
    if (!a) {
        ReportUnknown("input axis", name);
        return false;
    }
    a->direct.reset();
    // Without this reset a key axis would glide from the last directly set value instead of
    // starting at rest.
    a->value = 0;
    return true;
}

bool InputState::SetButton(std::string_view name, bool down) {
    if (observer_) observer_->OnButton(name, down);
    Button* b = FindButton(name);
    if (!b) {
        ReportUnknown("input button", name);
        return false;
    }
    // Scripted input has its own switch beside the bound keys, so releasing it here does not
    // release a button whose key is still held down.
    b->scripted.Set(down);
    return true;
}

// ---------------------------------------------------------------- reads

bool InputState::GetKey(Key key) const {
    auto i = static_cast<std::size_t>(key);
    return i < KeyCount && keys_[i].held;
}
bool InputState::GetKeyDown(Key key) const {
    auto i = static_cast<std::size_t>(key);
    return i < KeyCount && keys_[i].pressed;
}
bool InputState::GetKeyUp(Key key) const {
    auto i = static_cast<std::size_t>(key);
    return i < KeyCount && keys_[i].released;
}

// The shared range check for the three mouse reads: a button outside 0 to 2 gives nullptr, which
// they turn into false.
const InputState::Switch* InputState::MouseSwitch(int button) const {
    if (button >= 0 && button < MouseButtonCount) return &mouse_[static_cast<std::size_t>(button)];
    ReportUnknown("mouse button", std::to_string(button));
    return nullptr;
}

bool InputState::GetMouseButton(int button) const {
    const Switch* s = MouseSwitch(button);
    return s && s->held;
}
bool InputState::GetMouseButtonDown(int button) const {
    const Switch* s = MouseSwitch(button);
    return s && s->pressed;
}
bool InputState::GetMouseButtonUp(int button) const {
    const Switch* s = MouseSwitch(button);
    return s && s->released;
}

bool InputState::GetPadButton(PadButton button) const {
    auto i = static_cast<std::size_t>(button);
    return i < PadButtonCount && pad_[i].held;
}

bool InputState::GetPadButtonDown(PadButton button) const {
    auto i = static_cast<std::size_t>(button);
    return i < PadButtonCount && pad_[i].pressed;
}

// Each side counts once however many of its keys are held: D and Right together give 1, not 2, and
// D with A gives 0.
float InputState::KeysRaw(const Axis& axis) const {
    auto held = [this](Key k) { return GetKey(k); };
    return (AnyOf(axis.definition.positive, held) ? 1.0f : 0.0f) - (AnyOf(axis.definition.negative, held) ? 1.0f : 0.0f);
}

// The unsmoothed value, where a directly set one takes priority over any source. Pointer axes
// return this frame's movement times the scale, so 20 pixels at 0.1 read as 2, with no frame time
// involved.
float InputState::Raw(const Axis& axis) const {
    if (axis.direct) return *axis.direct;
    switch (axis.definition.source) {
        case AxisDefinition::Source::Keys: return KeysRaw(axis);
        case AxisDefinition::Source::PointerX: return pointerDelta_.x * axis.definition.pointerScale;
        case AxisDefinition::Source::PointerY: return pointerDelta_.y * axis.definition.pointerScale;
    }
    return 0;
}

float InputState::GetAxis(std::string_view name) const {
    const Axis* a = FindAxis(name);
    if (!a) {
        ReportUnknown("input axis", name);
        return 0;
    }
    // Only a key axis without a direct value has a smoothed value to offer; the rest give the same
    // result as GetAxisRaw.
    return a->definition.source == AxisDefinition::Source::Keys && !a->direct ? a->value : Raw(*a);
}

float InputState::GetAxisRaw(std::string_view name) const {
    const Axis* a = FindAxis(name);
    if (!a) {
        ReportUnknown("input axis", name);
        return 0;
    }
    return Raw(*a);
}

// Indexes without a range check, unlike GetPadButton, so the pad buttons listed in a definition
// must be valid ones.
const InputState::Switch& InputState::PadSwitch(PadButton button) const {
    return pad_[static_cast<std::size_t>(button)];
}

bool InputState::Held(const Button& b) const {
    return b.scripted.held || AnyOf(b.definition.keys, [this](Key k) { return GetKey(k); }) ||
           AnyOf(b.definition.mouseButtons, [this](int m) { return GetMouseButton(m); }) ||
           AnyOf(b.definition.padButtons, [this](PadButton p) { return PadSwitch(p).held; });
}

// Whether any input of the button went down this frame, regardless of what was held before;
// callers combine it with wasHeld. With countMouse false the mouse bindings are left out, while
// scripted presses still count.
bool InputState::AnyPressed(const Button& b, bool countMouse) const {
    return b.scripted.pressed || AnyOf(b.definition.keys, [this](Key k) { return GetKeyDown(k); }) ||
           (countMouse && AnyOf(b.definition.mouseButtons, [this](int m) { return GetMouseButtonDown(m); })) ||
           AnyOf(b.definition.padButtons, [this](PadButton p) { return PadSwitch(p).pressed; });
}

bool InputState::AnyReleased(const Button& b) const {
    return b.scripted.released || AnyOf(b.definition.keys, [this](Key k) { return GetKeyUp(k); }) ||
           AnyOf(b.definition.mouseButtons, [this](int m) { return GetMouseButtonUp(m); }) ||
           AnyOf(b.definition.padButtons, [this](PadButton p) { return PadSwitch(p).released; });
}

bool InputState::GetButton(std::string_view name) const {
    const Button* b = FindButton(name);
    if (!b) ReportUnknown("input button", name);
    return b && Held(*b);
}

// Down and up follow the button as a whole: pressing a second key of a held button is not
// a new press, and releasing one of two held keys is not a release.
bool InputState::GetButtonDown(std::string_view name) const {
    const Button* b = FindButton(name);
    if (!b) ReportUnknown("input button", name);
    // For Fire1, a click while LeftControl has been held since the last frame gives AnyPressed
    // true but wasHeld true as well, so the result is false.
    return b && !b->wasHeld && AnyPressed(*b);
}

bool InputState::GetButtonDownWithoutMouse(std::string_view name) const {
    const Button* b = FindButton(name);
    if (!b) ReportUnknown("input button", name);
    // Only the new press ignores the mouse. wasHeld still includes it, so pressing LeftControl
    // while the mouse already holds Fire1 is not reported.
    return b && !b->wasHeld && AnyPressed(*b, false);
}

bool InputState::AnyButtonDown() const {
    return AnyOf(buttons_, [this](const Button& b) { return !b.wasHeld && AnyPressed(b); });
}

bool InputState::GetButtonUp(std::string_view name) const {
    const Button* b = FindButton(name);
    if (!b) ReportUnknown("input button", name);
    // Needs both a release this frame and nothing left holding the button. A tap that starts and
    // ends within one frame makes GetButtonDown and GetButtonUp both true while GetButton is
    // false.
    return b && !Held(*b) && AnyReleased(*b);
}

// ---------------------------------------------------------------- lookup

const InputState::Axis* InputState::FindAxis(std::string_view name) const {
    // An exact, case-sensitive match by linear search. AddAxis keeps names unique, so the first
    // match is the only one.
    for (const Axis& a : axes_)
        if (a.definition.name == name) return &a;
    return nullptr;
}
InputState::Axis* InputState::FindAxis(std::string_view name) {
    // Reuses the const search; casting the const away is valid because this overload runs only on
    // a non-const object.
    return const_cast<Axis*>(std::as_const(*this).FindAxis(name));
}

const InputState::Button* InputState::FindButton(std::string_view name) const {
    for (const Button& b : buttons_)
        if (b.definition.name == name) return &b;
    return nullptr;
}
InputState::Button* InputState::FindButton(std::string_view name) {
    return const_cast<Button*>(std::as_const(*this).FindButton(name));
}

// The pointer leads into the button list, so it should not be kept across AddButton, which may
// move or overwrite the entries. Unknown names are not logged here.
const ButtonDefinition* InputState::FindButtonDefinition(std::string_view name) const {
    const Button* b = FindButton(name);
    return b ? &b->definition : nullptr;
}

const AxisDefinition* InputState::FindAxisDefinition(std::string_view name) const {
    const Axis* a = FindAxis(name);
    return a ? &a->definition : nullptr;
}

// Game code asks every frame; one line per unknown name keeps the log readable.
void InputState::ReportUnknown(std::string_view what, std::string_view name) const {
    // The kind is part of the key, so the same unknown name is reported once as an axis and once
    // as a button. The list is mutable because the const reads report too, and it is not cleared
    // between frames.
    std::string key = std::string(what) + ":" + std::string(name);
    if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return;
    reported_.push_back(key);
    Log::Error("Unknown {} '{}'", what, name);
}

}  // namespace engine
