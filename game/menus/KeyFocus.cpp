#include "game/menus/KeyFocus.h"

#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/math/Math.h"
#include "engine/ui/ButtonShortcut.h"

namespace {
constexpr const char* kEnter = "Submit";

// The button's Enter shortcut (beside any other, such as Escape's), or nullptr.
engine::ButtonShortcut* EnterShortcut(const engine::Button& button) {
    for (engine::ButtonShortcut* s : button.GetGameObject().GetComponents<engine::ButtonShortcut>())
        if (s->button == kEnter) return s;
    return nullptr;
}
}  // namespace

void KeyFocus::Start() {
    for (const engine::Ref<engine::Button>& ref : Buttons) {
        engine::Button* button = ref.Get();
        normals.push_back(button ? button->normalColor : engine::Color::White());
        if (!button) continue;
        if (!EnterShortcut(*button)) button->GetGameObject().AddComponent<engine::ButtonShortcut>()->button = kEnter;
    }
    Step(1);
}

bool KeyFocus::Usable(int index) const {
    if (index < 0 || index >= static_cast<int>(Buttons.size())) return false;
    const engine::Button* button = Buttons[static_cast<std::size_t>(index)].Get();
    return button && button->interactable && button->GetGameObject().ActiveInHierarchy();
}

engine::Button* KeyFocus::Focused() const {
    return Usable(focused) ? Buttons[static_cast<std::size_t>(focused)].Get() : nullptr;
}

// From the focus (or from before the first button) in steps of `step`, to the first usable
// button; where there is none that way, the focus stays.
void KeyFocus::Step(int step) {
    const int count = static_cast<int>(Buttons.size());
    for (int i = (focused < 0 ? (step > 0 ? -1 : count) : focused) + step; i >= 0 && i < count; i += step)
        if (Usable(i)) {
            focused = i;
            break;
        }
    Show();
}

void KeyFocus::Update() {
    const engine::Input input = engine::Input::Of(GetWorld());
    const int columns = engine::Math::Clamp(Columns, 1, 8);
    int step = 0;
    // The arrow keys or a pad's d-pad move the highlight.
    using engine::Key;
    using engine::PadButton;
    auto pressed = [&](Key key, PadButton pad) { return input.GetKeyDown(key) || input.GetPadButtonDown(pad); };
    if (pressed(Key::Down, PadButton::DPadDown)) step = columns;
    if (pressed(Key::Up, PadButton::DPadUp)) step = -columns;
    if (columns > 1 && pressed(Key::Right, PadButton::DPadRight)) step = 1;
    if (columns > 1 && pressed(Key::Left, PadButton::DPadLeft)) step = -1;
    if (step != 0) highlighted = true;
    // A button shown or hidden since (Resume, the carousel's ends) moves the focus on.
    if (step == 0 && !Usable(focused)) {
        focused = -1;
        step = 1;
    }
    if (step != 0) Step(step);
}

void KeyFocus::Show() {
    for (std::size_t i = 0; i < Buttons.size(); ++i) {
        engine::Button* button = Buttons[i].Get();
        if (!button) continue;
        const bool on = static_cast<int>(i) == focused;
        button->normalColor = on && highlighted ? button->highlightedColor : normals[i];
        if (engine::ButtonShortcut* shortcut = EnterShortcut(*button)) shortcut->SetEnabled(on);
    }
}
