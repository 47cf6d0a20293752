#pragma once
// Where UI elements sit and how groups of them behave, as the scene files say; the
// rectangles on screen come from engine/ui/UiLayout.h.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace engine {

// A UI element's rectangle relative to its parent's: anchors and pivot as fractions of
// the parent's size, position and size delta in reference pixels.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    static void Reflect(TypeBuilder<RectTransform>& t) {
        t.Field("anchorMin", &RectTransform::anchorMin)
            .Field("anchorMax", &RectTransform::anchorMax)
            .Field("pivot", &RectTransform::pivot)
            .Field("anchoredPosition", &RectTransform::anchoredPosition)
            .Field("sizeDelta", &RectTransform::sizeDelta);
    }
};

// Root of a UI tree, scaled from its reference resolution to the screen; higher sorting
// orders draw on top. The scale blends the width ratio (matchWidthOrHeight 0) and the height
// ratio (1) geometrically; 0.5 keeps a landscape layout sensible on both wider and taller
// screens than the 16:9 reference.
class Canvas : public Component {
public:
    Vec2 referenceResolution{1920, 1080};
    int sortingOrder = 0;
    float matchWidthOrHeight = 0.5f;

    static void Reflect(TypeBuilder<Canvas>& t) {
        t.Field("referenceResolution", &Canvas::referenceResolution)
            .Field("sortingOrder", &Canvas::sortingOrder)
            .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    }
};

// Fades and switches off the pointer for an element and everything under it.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    static void Reflect(TypeBuilder<CanvasGroup>& t) {
        t.Field("alpha", &CanvasGroup::alpha)
            .Field("interactable", &CanvasGroup::interactable)
            .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    }
};

}  // namespace engine
