/*
 * Turns the scene's canvases into a flat list of screen rectangles and finds the one under a
 * point. Build picks the root canvases, sorts them and lets Add walk each tree downwards, handing
 * on the parent's unscaled rectangle, the accumulated Mapping and the GroupState. HitTest reads
 * that list backwards, so the order in which Build appends elements decides what lies on top.
 */
#include "engine/ui/UiLayout.h"

#include "engine/ui/Graphics.h"

#include <algorithm>
#include <cmath>

namespace engine::UiLayout {

namespace {

// The live components of a type on an object, without building a list (this runs for every
// element several times a frame).
template <class T, class F>
void EachComponent(const GameObject& o, F&& f) {
    for (const auto& c : o.Components())
        if (c->IsAlive())
            if (const T* t = dynamic_cast<const T*>(c.get())) f(*t);
}

// Reference-pixel rectangles are mapped to the screen by p -> offset + factor * p, which
// is all that nested local scales amount to when nothing rotates.
struct Mapping {
    Vec2 offset{0, 0};
    Vec2 factor{1, 1};
    Vec2 Apply(Vec2 p) const { return offset + factor * p; }
    // This mapping after scaling by `s` about `pivot`.
    Mapping ScaledAbout(Vec2 pivot, Vec2 s) const { return {Apply(pivot - pivot * s), factor * s}; }
};

struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    // Returns a changed copy, so one child's groups do not leak into its siblings. Alphas
    // multiply, 0.5 inside 0.5 giving 0.25; the two switches can be turned off on the way down but
    // not on again.
    GroupState With(const GameObject& o) const {
        GroupState g = *this;
        EachComponent<CanvasGroup>(o, [&](const CanvasGroup& group) {
            if (!group.Enabled()) return;
            g.alpha *= std::clamp(group.alpha, 0.0f, 1.0f);
            g.interactable = g.interactable && group.interactable;
            g.blocksRaycasts = g.blocksRaycasts && group.blocksRaycasts;
        });
        return g;
    }
};

const Canvas* ActiveCanvas(const GameObject& o) {
    const Canvas* found = nullptr;
    EachComponent<Canvas>(o, [&](const Canvas& c) {
        if (!found && c.Enabled()) found = &c;
    });
    return found;
}

bool HasCanvasAbove(const GameObject& o) {
    for (const Transform* t = o.GetTransform().Parent(); t; t = t->Parent())
        if (ActiveCanvas(t->GetGameObject())) return true;
    return false;
}

// Groups above a canvas still fade and switch off what it holds.
GroupState GroupsAbove(const GameObject& o) {
    // Covers the ancestors only; Build adds the canvas object's own groups afterwards.
    std::vector<const GameObject*> chain;
    for (const Transform* t = o.GetTransform().Parent(); t; t = t->Parent()) chain.push_back(&t->GetGameObject());
    GroupState g;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) g = g.With(**it);
    return g;
}

void Add(GameObject& o, const UiRect& parentLocal, const Mapping& parentMap, float canvasScale, GroupState groups,
         int depth, std::vector<UiElement>& out) {
    // Destroyed objects stay in the tree until the end of the walk; they are gone already.
    if (!o.IsAlive() || !o.ActiveInHierarchy()) return;
    const RectTransform* rt = o.GetComponent<RectTransform>();
    const UiRect local = rt ? Place(*rt, parentLocal, canvasScale) : parentLocal;
    const Vec2 pivotFraction = rt ? rt->pivot : Vec2{0.5f, 0.5f};
    const Vec2 pivot = local.min + local.Size() * pivotFraction;
    const Vec3 s = o.GetTransform().LocalScale();
    // The pivot stays where it is. With an identity parent, a pivot at x 100 and a scale of 2, the
    // offset becomes -100 and the factor 2, so 100 maps to 100 and 110 to 120.
    const Mapping map = parentMap.ScaledAbout(pivot, {s.x, s.y});
    groups = groups.With(o);

    const Vec2 a = map.Apply(local.min);
    const Vec2 b = map.Apply(local.max);
    UiElement e;
    e.object = &o;
    // A negative scale swaps the corners. They are put back in order here because UiRect::Contains
    // needs min below max.
    e.rect = {glm::min(a, b), glm::max(a, b)};
    e.scale = canvasScale * std::abs(map.factor.y);
    e.alpha = groups.alpha;
    e.interactable = groups.interactable;
    e.blocksRaycasts = groups.blocksRaycasts;
    e.depth = depth;
    out.push_back(e);
    // Children are placed in the unscaled rectangle, not in e.rect: the scale reaches them through
    // the mapping and would otherwise be applied twice.
    for (Transform* child : o.GetTransform().Children())
        Add(child->GetGameObject(), local, map, canvasScale, groups, depth + 1, out);
}

}  // namespace

float CanvasScale(Vec2 reference, Vec2 screen, float match) {
    // Without a positive size on both sides the ratios have no usable logarithm, so the scale
    // falls back to 1.
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    const float m = std::clamp(match, 0.0f, 1.0f);
    const float logW = std::log2(screen.x / reference.x);
    const float logH = std::log2(screen.y / reference.y);
    // For a reference of 800x600, a screen of 1600x600 and a match of 0.5, the logarithms are 1
    // and 0, and the result is 2^0.5, about 1.41.
    return std::exp2(logW + (logH - logW) * m);
}

UiRect Place(const RectTransform& rt, const UiRect& parent, float scale) {
    const Vec2 size = parent.Size();
    const Vec2 anchorMin = parent.min + size * rt.anchorMin;
    const Vec2 anchorMax = parent.min + size * rt.anchorMax;
    // Anchors that span the parent stretch the rectangle: a parent width of 800, anchors 0 and 1,
    // a size delta of -20 and a scale of 2 give 800 - 40 = 760. Where the two anchors coincide,
    // the size delta alone sets the size.
    const Vec2 rectSize = (anchorMax - anchorMin) + rt.sizeDelta * scale;
    const Vec2 pivotAt = anchorMin + (anchorMax - anchorMin) * rt.pivot + rt.anchoredPosition * scale;
    const Vec2 min = pivotAt - rectSize * rt.pivot;
    return {min, min + rectSize};
}

std::vector<UiElement> Build(const World& world, Vec2 screen) {
    struct Root {
        GameObject* object;
        const Canvas* canvas;
    };
    std::vector<Root> roots;
    for (const auto& o : world.Objects()) {
        if (!o->IsAlive() || !o->ActiveInHierarchy()) continue;
        const Canvas* canvas = ActiveCanvas(*o);
        // A canvas nested under another is no root. Add lays it out as an ordinary element with
        // the root's scale, and its own sorting order is not read.
        if (canvas && !HasCanvasAbove(*o)) roots.push_back({o.get(), canvas});
    }
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Root& a, const Root& b) { return a.canvas->sortingOrder < b.canvas->sortingOrder; });

    std::vector<UiElement> out;
    const UiRect screenRect{{0, 0}, screen};
    for (const Root& root : roots) {
        const float scale = CanvasScale(root.canvas->referenceResolution, screen, root.canvas->matchWidthOrHeight);
        // The canvas covers the screen whatever its own transform says.
        GroupState groups = GroupsAbove(*root.object);
        groups = groups.With(*root.object);
        UiElement e;
        e.object = root.object;
        e.rect = screenRect;
        e.scale = scale;
        e.alpha = groups.alpha;
        e.interactable = groups.interactable;
        e.blocksRaycasts = groups.blocksRaycasts;
        out.push_back(e);
        for (Transform* child : root.object->GetTransform().Children())
            Add(child->GetGameObject(), screenRect, Mapping{}, scale, groups, 1, out);
    }
    return out;
}

std::optional<std::size_t> HitTest(const std::vector<UiElement>& elements, Vec2 point) {
    for (std::size_t i = elements.size(); i-- > 0;) {
        const UiElement& e = elements[i];
        // Alpha plays no part here, so a fully faded image can still catch the pointer.
        if (!e.blocksRaycasts || !e.rect.Contains(point)) continue;
        bool target = false;
        EachComponent<Image>(*e.object, [&](const Image& image) { target = target || (image.Enabled() && image.raycastTarget); });
        if (target) return i;
    }
    return std::nullopt;
}

}  // namespace engine::UiLayout
