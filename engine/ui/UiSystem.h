#pragma once
// The pointer side of the UI: every frame, right after the input has been read, the mouse
// (left button) and every touch act as pointers on the laid-out UI. A press goes to the
// topmost raycast target under it; from there the nearest object up the hierarchy that
// handles each kind of event gets it:
//
//   press     pointer-down (EventTrigger, PointerHandler); a slider starts dragging and
//             jumps to the pointer
//   move      the dragged slider follows
//   release   pointer-up to whatever got the press, wherever the pointer is now; a click
//             (Button, Dropdown) when released over the same clickable object it pressed
//
// An open dropdown list and the text-entry panel lie above every canvas and catch presses
// first; while the panel shows it also takes typed text, Backspace, Enter (done) and
// Escape (cancel). Then button shortcuts (ButtonShortcut) are pressed. Add the system after the InputSystem so it sees this frame's input; it works the
// same headless, so input scripts press buttons by position.
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiLayout.h"

#include <optional>
#include <vector>

namespace engine {

// The open list of a dropdown: one row per option, as wide and as high as the dropdown,
// below it, or above it when the rows do not fit below.
struct DropdownListLayout {
    UiRect list;
    std::vector<UiRect> items;

    static DropdownListLayout For(const UiRect& dropdown, std::size_t count, Vec2 screen);
    // Row under the point, if any.
    std::optional<std::size_t> ItemAt(Vec2 p) const;
};

class UiSystem : public System {
public:
    static constexpr int MousePointer = PointerEventData::MousePointer;

    explicit UiSystem(World& world);
    ~UiSystem() override;

    // The UI system of `world`, or nullptr.
    static UiSystem* Of(const World& world) { return world.GetSystem<UiSystem>(); }

    // The screen the UI is laid out on, in pixels. DrawUi sets it each frame to the size it
    // draws at; headless runs keep the reference 1920 x 1080.
    void SetScreenSize(Vec2 size) { screen_ = size; }
    Vec2 ScreenSize() const { return screen_; }

    void BeginFrame(float unscaledDt) override;
    void EndFrame(float unscaledDt) override;
    void SceneLoaded() override;

    // The layout on this system's screen, shared by pointer handling, drawing and the
    // on-screen controls. Worked out once and again only after the scene changed shape
    // (World::StructureVersion), the screen size changed, or a frame's walks ended (fields
    // such as anchors change without telling anyone).
    const std::vector<UiElement>& Layout() const;

    // One frame of pointer handling from this input (BeginFrame passes the input system's).
    void ProcessInput(const InputState& input);

    // Whether the pointer (a touch's finger id, or MousePointer) is over the UI now: over a
    // raycast target, the text-entry panel, or anywhere while a dropdown list is open (a
    // press there only closes it). False for a finger that is not down.
    bool IsPointerOverUi(int pointerId = MousePointer) const;
    // The same for any screen point.
    bool IsPointerOverUi(Vec2 position) const;

    // For drawing: the click handler a pointer holds down and is still over; the one the
    // mouse is over; the dropdown whose list is open.
    bool IsPressed(const GameObject& object) const;
    bool IsHovered(const GameObject& object) const;
    Dropdown* OpenDropdown() const { return openDropdown_.Get(); }
    // Row of the open list a pointer holds down, if any.
    std::optional<std::size_t> PressedDropdownItem() const;

private:
    enum class Capture { None, Canvas, Keyboard, DropdownList };
    enum class PanelButton { None, Ok, Close };

    struct Pointer {
        int id = MousePointer;
        Vec2 position{0, 0};
        bool down = false;
        Capture capture = Capture::None;
        Ref<GameObject> downTarget{};   // got pointer-down; gets pointer-up
        Ref<GameObject> clickTarget{};  // clicked on release over it
        Ref<Slider> dragged{};
        PanelButton panelButton = PanelButton::None;
        std::optional<std::size_t> dropdownItem{};
    };

    Pointer& PointerFor(int id);
    void Press(Pointer& p, Vec2 position);
    void Move(Pointer& p, Vec2 position);
    void Release(Pointer& p, Vec2 position, bool canceled);
    void Drag(Slider& slider, Vec2 position);
    // A mouse press that landed on the UI belongs to what it landed on: it clicks that
    // element on release and is no shortcut's press (left mouse fires, but a click on the
    // drop button must not fire as well).
    void PressShortcuts(const InputState& input, bool mousePressOnUi);
    std::optional<UiRect> RectOf(const GameObject& object) const;
    std::optional<DropdownListLayout> OpenList() const;
    // The object under the point that would get a click, if any.
    GameObject* ClickHandlerAt(Vec2 position) const;

    World& world_;
    Vec2 screen_{1920, 1080};
    struct CachedLayout {
        std::vector<UiElement> elements;
        Vec2 screen{0, 0};
        std::uint64_t structure = 0;
        bool valid = false;
    };
    mutable CachedLayout layout_;
    std::vector<Pointer> pointers_;
    Ref<Dropdown> openDropdown_;
    Ref<GameObject> hovered_;
    std::vector<Ref<GameObject>> pressedShown_;  // held down with the pointer still over them
};

namespace Ui {
// The answer of `world`'s UI system (false without one): for look and touch-field code
// that must leave alone a finger that is on a button.
bool IsPointerOverUi(const World& world, int pointerId = PointerEventData::MousePointer);
}  // namespace Ui

}  // namespace engine
