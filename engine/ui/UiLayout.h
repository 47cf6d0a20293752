#pragma once
// Where every UI element sits on the screen this frame, in drawing order, and which one a
// pointer hits. Pure functions of the scene and the screen size, so the drawing, the
// pointer handling and the tests all see the same rectangles.
//
// Screen rectangles are in pixels with the origin at the bottom left, as the pointer
// positions of the input state are.
#include "engine/core/World.h"
#include "engine/ui/Layout.h"

#include <optional>
#include <vector>

namespace engine {

struct UiRect {
    Vec2 min{0, 0};
    Vec2 max{0, 0};

    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
    // Edges included, so a pointer on the border of a button still presses it.
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool operator==(const UiRect&) const = default;
};

// One drawn element: an active object under an active canvas.
struct UiElement {
    GameObject* object = nullptr;
    UiRect rect;
    float scale = 1;            // canvas scale times the objects' own scales: pixels per reference pixel
    float alpha = 1;            // product of the enabled canvas groups on the way down
    bool interactable = true;   // no enabled group above says otherwise
    bool blocksRaycasts = true;
    int depth = 0;              // 0 for the canvas object itself
};

namespace UiLayout {

// Pixels per reference pixel: the width and height ratios blended geometrically by
// `match` (0 width, 1 height), as phone UIs scale between aspect ratios.
float CanvasScale(Vec2 referenceResolution, Vec2 screen, float match);

// The rectangle of `rt` inside its parent's rectangle, before the object's own scale.
// Anchors pick points of the parent; size delta and anchored position are reference
// pixels, multiplied by `scale`.
UiRect Place(const RectTransform& rt, const UiRect& parent, float scale);

// Every element of every active canvas (a Canvas without a Canvas above it), canvases by
// sorting order (creation order among equals), each tree parents first and children in
// sibling order. Inactive objects and everything under them are left out. An object
// without a RectTransform takes its parent's rectangle. An object's local scale (x, y)
// scales its rectangle and its children about its pivot; rotation is not applied.
std::vector<UiElement> Build(const World& world, Vec2 screen);

// Index of the topmost element the point hits: one with an enabled Image whose
// raycastTarget is set, under groups that all block raycasts. Elements that are not
// interactable still catch the pointer (it does not go through to what lies below).
std::optional<std::size_t> HitTest(const std::vector<UiElement>& elements, Vec2 point);

}  // namespace UiLayout
}  // namespace engine
