/*
 * Turns mouse, touch and button input into presses, drags and clicks on the laid-out UI.
 * BeginFrame hands the input state to ProcessInput, which feeds each pointer through Press, Move
 * and Release, then runs the shortcuts and records what is hovered and pressed for drawing. Press
 * settles what a pointer has captured (text-entry panel, open dropdown list or canvas element),
 * and Release acts on that capture. Handlers can change the scene in the middle of this, so
 * targets are held as Ref and looked up again after a call.
 */
#include "engine/ui/UiSystem.h"

#include "engine/input/Cursor.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/ButtonShortcut.h"
#include "engine/ui/Controls.h"
#include "engine/ui/TouchScreenKeyboard.h"

#include <algorithm>

namespace engine {

namespace {

// Tests the starting object first and then its ancestors, so the nearest match wins.
template <class Test>
GameObject* FindUp(GameObject& from, Test&& test) {
    for (Transform* t = &from.GetTransform(); t; t = t->Parent())
        if (test(t->GetGameObject())) return &t->GetGameObject();
    return nullptr;
}

template <class T>
T* EnabledComponent(const GameObject& o) {
    for (T* c : o.GetComponents<T>())
        if (c->Enabled()) return c;
    return nullptr;
}

// A Button that is not interactable still counts, so it stops the upward search and a press on it
// does not reach a clickable parent. Whether it may fire is settled later by Ui::Click.
bool IsClickHandler(const GameObject& o) { return EnabledComponent<Button>(o) || EnabledComponent<Dropdown>(o); }

}  // namespace

// ---------------------------------------------------------------- dropdown list

DropdownListLayout DropdownListLayout::For(const UiRect& dropdown, std::size_t count, Vec2 screen) {
    DropdownListLayout l;
    const float rowHeight = dropdown.Size().y;
    const float total = rowHeight * static_cast<float>(count);
    float top = dropdown.min.y;
    // The list opens below unless it would cross the bottom edge and fits above. A dropdown from y
    // 50 to 90 with 3 rows needs 120: 50 - 120 is negative, so on a screen at least 210 high the
    // top moves to 210 and row 0 spans 170 to 210. If neither side has room it stays below.
    if (top - total < 0 && dropdown.max.y + total <= screen.y) top = dropdown.max.y + total;
    l.list = {{dropdown.min.x, top - total}, {dropdown.max.x, top}};
    for (std::size_t i = 0; i < count; ++i) {
        const float rowTop = top - rowHeight * static_cast<float>(i);
        l.items.push_back({{dropdown.min.x, rowTop - rowHeight}, {dropdown.max.x, rowTop}});
    }
    return l;
}

std::optional<std::size_t> DropdownListLayout::ItemAt(Vec2 p) const {
    // Rectangles include their edges, so a point on the border of two rows goes to the earlier
    // one.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].Contains(p)) return i;
    return std::nullopt;
}

// ---------------------------------------------------------------- the system

UiSystem::UiSystem(World& world) : world_(world) {}

UiSystem::~UiSystem() = default;

void UiSystem::BeginFrame(float) {
    if (InputSystem* input = world_.GetSystem<InputSystem>()) ProcessInput(input->State());
}

// Forces a new layout next frame; within a frame Layout reuses its list until the screen size or
// the world's structure version changes.
void UiSystem::EndFrame(float) { layout_.valid = false; }

// The reference points into the cache, and a later call may rebuild it. Code that runs handlers
// must take what it needs from the list first.
const std::vector<UiElement>& UiSystem::Layout() const {
    CachedLayout& l = layout_;
    if (!l.valid || l.screen != screen_ || l.structure != world_.StructureVersion()) {
        l.elements = UiLayout::Build(world_, screen_);
        l.screen = screen_;
        l.structure = world_.StructureVersion();
        l.valid = true;
    }
    return l.elements;
}

void UiSystem::SceneLoaded() {
    // Whatever the pointers held belonged to the old scene.
    pointers_.clear();
    openDropdown_ = nullptr;
    hovered_ = nullptr;
    pressedShown_.clear();
}

// Creates the pointer on first use. Adding one can move the others in the vector, so a reference
// obtained earlier may no longer hold.
UiSystem::Pointer& UiSystem::PointerFor(int id) {
    for (Pointer& p : pointers_)
        if (p.id == id) return p;
    pointers_.push_back(Pointer{.id = id});
    return pointers_.back();
}

void UiSystem::ProcessInput(const InputState& input) {
    // The text-entry panel takes the keyboard while it shows.
    const bool keyboardShown = TouchScreenKeyboard::IsVisible();
    // The shared pointer keeps the keyboard object alive while the keys below finish or cancel it.
    if (std::shared_ptr<TouchScreenKeyboard> keyboard = TouchScreenKeyboard::Current()) {
        keyboard->Type(input.Text());
        if (input.GetKeyDown(Key::Backspace)) keyboard->Backspace();
        if (input.GetKeyDown(Key::Enter)) keyboard->Finish();
        else if (input.GetKeyDown(Key::Escape)) keyboard->Cancel();
    }

    // The mouse: left button only, as on the phone a touch has no other buttons. While it
    // is captured for looking it has no place on screen and presses nothing.
    bool mousePressOnUi = false;
    if (Cursor::Locked()) {
        Pointer& m = PointerFor(MousePointer);
        // Canceled, so a press under way when the cursor locks ends without a click.
        if (m.down) Release(m, m.position, true);
    } else {
        const Vec2 at = input.PointerPosition();
        const bool pressed = input.GetMouseButtonDown(0);
        const bool released = input.GetMouseButtonUp(0);
        const bool held = input.GetMouseButton(0);
        // Tested before Press, whose handlers may take away the very element that was hit.
        mousePressOnUi = pressed && UiLayout::HitTest(Layout(), at).has_value();
        Pointer& m = PointerFor(MousePointer);
        // The button still being held tells that the release came before the press. A press and
        // release with the button now up is a whole click, which the other branch handles by
        // pressing and then releasing.
        if (pressed && released && held) {
            // Let go and pressed again within the frame.
            if (m.down) Release(m, at, false);
            Press(PointerFor(MousePointer), at);
        } else {
            if (pressed && !m.down) Press(m, at);
            // Looked up again because the handlers run by Press may have led to changes in the
            // pointer list.
            Pointer& again = PointerFor(MousePointer);
            if (again.down) Move(again, at);
            if (again.down && (released || !held)) Release(again, at, false);
        }
        PointerFor(MousePointer).position = at;
    }

    // Touches, one pointer per finger.
    std::vector<int> seen;
    for (const Touch& t : input.Touches()) {
        seen.push_back(t.fingerId);
        switch (t.phase) {
            case TouchPhase::Began: {
                // A finger that begins again while still down never got its end; the old press is
                // canceled so that it cannot click.
                if (PointerFor(t.fingerId).down) Release(PointerFor(t.fingerId), t.position, true);
                Press(PointerFor(t.fingerId), t.position);
                break;
            }
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                if (PointerFor(t.fingerId).down) Move(PointerFor(t.fingerId), t.position);
                break;
            case TouchPhase::Ended:
                // A tap that began and ended within one frame still presses.
                if (!PointerFor(t.fingerId).down) Press(PointerFor(t.fingerId), t.position);
                Release(PointerFor(t.fingerId), t.position, false);
                break;
            case TouchPhase::Canceled:
                if (PointerFor(t.fingerId).down) Release(PointerFor(t.fingerId), t.position, true);
                break;
        }
        PointerFor(t.fingerId).position = t.position;
    }
    // Fingers that have dropped out of the input without an end or a cancel are canceled at their
    // last position. The loop goes by index because Release runs handlers, which may change the
    // vector.
    for (std::size_t i = 0; i < pointers_.size(); ++i) {
        Pointer& p = pointers_[i];
        if (p.id == MousePointer || !p.down) continue;
        if (std::find(seen.begin(), seen.end(), p.id) == seen.end()) Release(pointers_[i], pointers_[i].position, true);
    }
    // The mouse pointer stays even when up, since its position is still needed for hovering.
    std::erase_if(pointers_, [](const Pointer& p) { return p.id != MousePointer && !p.down; });

    // The Escape that closed the text-entry panel is not a shortcut as well.
    if (!keyboardShown) PressShortcuts(input, mousePressOnUi);

    // What the drawing shows as hovered and pressed.
    hovered_ = ClickHandlerAt(PointerFor(MousePointer).position);
    pressedShown_.clear();
    for (const Pointer& p : pointers_) {
        // An element shows as pressed only while the pointer is over it: sliding off clears the
        // look, sliding back restores it.
        GameObject* target = p.clickTarget.Get();
        if (p.down && p.capture == Capture::Canvas && target && ClickHandlerAt(p.position) == target)
            pressedShown_.emplace_back(target);
    }
}

void UiSystem::Press(Pointer& p, Vec2 position) {
    const int id = p.id;
    // Starts from a blank pointer, so nothing of an earlier capture survives. The order of the
    // checks below is the order of priority: text-entry panel, open list, canvas.
    p = Pointer{.id = id, .position = position, .down = true};

    if (TouchScreenKeyboard::IsVisible()) {
        const KeyboardPanelLayout panel = KeyboardPanelLayout::For(screen_);
        if (panel.panel.Contains(position)) {
            p.capture = Capture::Keyboard;
            // A press elsewhere on the panel is captured without a button, which keeps it from
            // reaching the elements beneath.
            if (panel.ok.Contains(position)) p.panelButton = PanelButton::Ok;
            else if (panel.close.Contains(position)) p.panelButton = PanelButton::Close;
            return;
        }
    }
    if (std::optional<DropdownListLayout> list = OpenList()) {
        // The open list covers the screen: a press off its rows only closes it.
        p.capture = Capture::DropdownList;
        p.dropdownItem = list->ItemAt(position);
        if (!p.dropdownItem) openDropdown_ = nullptr;
        return;
    }

    const std::vector<UiElement>& layout = Layout();
    const std::optional<std::size_t> hit = UiLayout::HitTest(layout, position);
    // The pointer is down but holds no capture, so its release will do nothing.
    if (!hit) return;
    p.capture = Capture::Canvas;
    GameObject& o = *layout[*hit].object;
    // Found before anything runs: a handler may change the scene.
    Ref<GameObject> down = FindUp(o, [](const GameObject& g) { return Ui::HandlesPointer(g); });
    // The pointer handler, the click handler and the slider are searched for separately from the
    // hit object, and they may be three different ancestors.
    p.clickTarget = FindUp(o, IsClickHandler);
    if (GameObject* s = FindUp(o, [](const GameObject& g) { return EnabledComponent<Slider>(g) != nullptr; })) {
        Slider* slider = EnabledComponent<Slider>(*s);
        // If the nearest enabled slider may not be moved, no slider further up is tried.
        if (slider->interactable && Ui::ReceivesPointer(*s)) p.dragged = slider;
    }
    // Copied out because p may not outlive the handlers run on the next line, which is also why
    // the pointer is fetched by id there. The down target is stored only if delivery took place,
    // so an object that got no press is sent no release.
    Ref<Slider> dragged = p.dragged;
    if (GameObject* d = down.Get(); d && Ui::PointerDown(*d, {id, position})) PointerFor(id).downTarget = down;
    if (Slider* s = dragged.Get()) Drag(*s, position);
}

// The target chosen at the press is kept, so a slider goes on following a pointer that has left
// it.
void UiSystem::Move(Pointer& p, Vec2 position) {
    p.position = position;
    if (Slider* s = p.dragged.Get()) Drag(*s, position);
}

void UiSystem::Release(Pointer& p, Vec2 position, bool canceled) {
    // The pointer is reset before anything runs, so handlers already find it up; the rest works
    // from the copy.
    const Pointer was = p;
    const int id = p.id;
    p = Pointer{.id = id, .position = position};

    switch (was.capture) {
        case Capture::None: break;
        case Capture::Keyboard: {
            std::shared_ptr<TouchScreenKeyboard> keyboard = TouchScreenKeyboard::Current();
            if (canceled || !keyboard) break;
            const KeyboardPanelLayout panel = KeyboardPanelLayout::For(screen_);
            if (was.panelButton == PanelButton::Ok && panel.ok.Contains(position)) keyboard->Finish();
            if (was.panelButton == PanelButton::Close && panel.close.Contains(position)) keyboard->Cancel();
            break;
        }
        case Capture::DropdownList: {
            Dropdown* dropdown = openDropdown_.Get();
            if (canceled || !dropdown || !was.dropdownItem) break;
            std::optional<DropdownListLayout> list = OpenList();
            // A row is chosen only if press and release fall on the same one; letting go on
            // another row leaves the list open. The list is closed before the value is set.
            if (list && list->ItemAt(position) == was.dropdownItem) {
                openDropdown_ = nullptr;
                dropdown->SetValue(static_cast<int>(*was.dropdownItem));
            }
            break;
        }
        case Capture::Canvas: {
            // Offered even on a cancel or a release elsewhere, so that a handler which saw the
            // press can also learn of its end.
            if (GameObject* down = was.downTarget.Get()) Ui::PointerUp(*down, {id, position});
            GameObject* click = was.clickTarget.Get();
            // A click needs the release to land on the same handler as the press, judged after
            // PointerUp has run.
            if (canceled || !click || ClickHandlerAt(position) != click) break;
            Ref<GameObject> clicked = click;
            if (EnabledComponent<Button>(*click)) Ui::Click(*click);
            // The Button's onClick may have destroyed the object, so it is fetched again before
            // its Dropdown is looked at.
            GameObject* still = clicked.Get();
            if (!still) break;
            if (Dropdown* dropdown = EnabledComponent<Dropdown>(*still)) {
                if (dropdown->interactable && Ui::ReceivesPointer(*still))
                    openDropdown_ = openDropdown_.Get() == dropdown ? nullptr : dropdown;
            }
            break;
        }
    }
}

void UiSystem::PressShortcuts(const InputState& input, bool mousePressOnUi) {
    // An open list has the screen first (as the text-entry panel has the keys).
    if (!input.AnyButtonDown() || TouchScreenKeyboard::IsVisible() || OpenList()) return;
    std::vector<ButtonShortcut*> pressed;
    // A mouse press that landed on the UI is left out, or one click could press an element and
    // trigger a shortcut as well.
    auto down = [&](const std::string& button) {
        return mousePressOnUi ? input.GetButtonDownWithoutMouse(button) : input.GetButtonDown(button);
    };
    for (ButtonShortcut* s : world_.FindObjectsOfType<ButtonShortcut>())
        if (s->Enabled() && down(s->button)) pressed.push_back(s);
    if (pressed.empty()) return;

    // Chosen before any click runs: a click changes what is on screen (it opens the
    // panel whose own shortcut must wait for the next press).
    struct Choice {
        std::string button;
        std::size_t order;
        Ref<GameObject> target;
    };
    std::vector<Choice> chosen;
    // Built afresh, so it shows the scene as the pointer handlers left it, and kept locally so
    // that the positions compared below refer to one fixed list.
    const std::vector<UiElement> layout = UiLayout::Build(world_, screen_);
    for (ButtonShortcut* s : pressed) {
        GameObject& o = s->GetGameObject();
        const auto element = std::find_if(layout.begin(), layout.end(), [&](const UiElement& e) { return e.object == &o; });
        if (element == layout.end() || !EnabledComponent<Button>(o)) continue;
        // The shortcut acts as a click on the button's center would: if something else catches
        // that point, the button is skipped. A hit on a child image counts, because the search
        // upwards arrives at the button.
        const std::optional<std::size_t> hit = UiLayout::HitTest(layout, element->rect.Center());
        if (!hit || FindUp(*layout[*hit].object, IsClickHandler) != &o) continue;
        const auto order = static_cast<std::size_t>(element - layout.begin());
        auto same = std::find_if(chosen.begin(), chosen.end(), [&](const Choice& c) { return c.button == s->button; });
        // Among buttons sharing a shortcut the one drawn last wins: position 9 in the layout
        // replaces position 5.
        if (same == chosen.end()) chosen.push_back({s->button, order, Ref<GameObject>(&o)});
        else if (order > same->order) *same = {s->button, order, Ref<GameObject>(&o)};
    }
    // An earlier click may have destroyed or blocked a later target, so the Ref is checked and
    // Ui::Click tests it again.
    for (const Choice& c : chosen)
        if (GameObject* target = c.target.Get()) Ui::Click(*target);
}

void UiSystem::Drag(Slider& slider, Vec2 position) {
    // The handle slides over its parent's area (the fill's parent when there is no handle).
    const GameObject* areaOwner = &slider.GetGameObject();
    const RectTransform* guide = slider.handleRect.Get() ? slider.handleRect.Get() : slider.fillRect.Get();
    if (guide && guide->GetTransform().Parent()) areaOwner = &guide->GetTransform().Parent()->GetGameObject();
    std::optional<UiRect> area = RectOf(*areaOwner);
    // Stops when the area is not laid out or has no width, which would make the division below
    // meaningless.
    if (!area || area->Size().x <= 0) return;
    // Only x matters, and positions beyond the area stick to its ends. With an area from 100 to
    // 300, a pointer at 150 gives t = 0.25, which on a range of 0 to 10 sets 2.5.
    const float t = std::clamp((position.x - area->min.x) / area->Size().x, 0.0f, 1.0f);
    slider.SetValue(slider.minValue + (slider.maxValue - slider.minValue) * t);
}

// Empty when the object has no place in the layout, for instance when it is inactive or under no
// active canvas.
std::optional<UiRect> UiSystem::RectOf(const GameObject& object) const {
    for (const UiElement& e : Layout())
        if (e.object == &object) return e.rect;
    return std::nullopt;
}

std::optional<DropdownListLayout> UiSystem::OpenList() const {
    Dropdown* dropdown = openDropdown_.Get();
    // A hidden dropdown has no list to show, but openDropdown_ is left as it is.
    if (!dropdown || !dropdown->GetGameObject().ActiveInHierarchy()) return std::nullopt;
    std::optional<UiRect> rect = RectOf(dropdown->GetGameObject());
    if (!rect) return std::nullopt;
    return DropdownListLayout::For(*rect, dropdown->options.size(), screen_);
}

GameObject* UiSystem::ClickHandlerAt(Vec2 position) const {
    const std::vector<UiElement>& layout = Layout();
    const std::optional<std::size_t> hit = UiLayout::HitTest(layout, position);
    return hit ? FindUp(*layout[*hit].object, IsClickHandler) : nullptr;
}

bool UiSystem::IsPointerOverUi(int pointerId) const {
    // The mouse counts wherever it was last seen, a finger only while it is down; an unknown id
    // gives false.
    for (const Pointer& p : pointers_)
        if (p.id == pointerId) return (p.id == MousePointer || p.down) && IsPointerOverUi(p.position);
    return false;
}

bool UiSystem::IsPointerOverUi(Vec2 position) const {
    if (TouchScreenKeyboard::IsVisible() && KeyboardPanelLayout::For(screen_).panel.Contains(position)) return true;
    // Matches Press, where an open list takes presses anywhere on the screen.
    if (OpenList()) return true;
    return UiLayout::HitTest(Layout(), position).has_value();
}

bool UiSystem::IsPressed(const GameObject& object) const {
    return std::any_of(pressedShown_.begin(), pressedShown_.end(),
                       [&](const Ref<GameObject>& r) { return r.Get() == &object; });
}

bool UiSystem::IsHovered(const GameObject& object) const { return hovered_.Get() == &object; }

std::optional<std::size_t> UiSystem::PressedDropdownItem() const {
    // Gives the row where the press began; moving the pointer to another row does not change it.
    for (const Pointer& p : pointers_)
        if (p.down && p.capture == Capture::DropdownList && p.dropdownItem) return p.dropdownItem;
    return std::nullopt;
}

bool Ui::IsPointerOverUi(const World& world, int pointerId) {
    // A world without a UiSystem has no UI to be over, so the answer is false.
    const UiSystem* ui = UiSystem::Of(world);
    return ui && ui->IsPointerOverUi(pointerId);
}

}  // namespace engine
