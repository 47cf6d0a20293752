// Where UI rectangles land on the screen, in which order they draw, and which one a
// pointer hits.
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;

namespace {

// Each edge is checked by itself, so a failure shows which one is off. The tolerance of a
// thousandth of a pixel absorbs float rounding from anchors and scales.
void ExpectRect(const UiRect& actual, const UiRect& expected) {
    EXPECT_NEAR(actual.min.x, expected.min.x, 1e-3f);
    EXPECT_NEAR(actual.min.y, expected.min.y, 1e-3f);
    EXPECT_NEAR(actual.max.x, expected.max.x, 1e-3f);
    EXPECT_NEAR(actual.max.y, expected.max.y, 1e-3f);
}

// Builds a named object with a RectTransform holding exactly these values; a null parent makes it
// a root. It adds no graphic, so a caller that wants the element to catch the pointer adds an
// Image to it.
GameObject* Element(World& world, const char* name, GameObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                    Vec2 position, Vec2 size) {
    GameObject* o = world.CreateObject(name, parent ? &parent->GetTransform() : nullptr);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return o;
}

// Returns the first element of that name, or nullptr. The pointer leads into the vector, so it
// must not outlive it or a reassignment of it. The tests dereference it at once, so they may only
// ask for names that are in the layout.
const UiElement* Find(const std::vector<UiElement>& elements, const std::string& name) {
    for (const UiElement& e : elements)
        if (e.object->Name() == name) return &e;
    return nullptr;
}

// Keeps the order of the elements, which is the draw order, so comparing name lists checks order
// and membership together.
std::vector<std::string> Names(const std::vector<UiElement>& elements) {
    std::vector<std::string> out;
    for (const UiElement& e : elements) out.push_back(e.object->Name());
    return out;
}

class UiLayoutTest : public testing::Test {
protected:
    // Runs before each test, so the types are registered before a test adds components. The
    // console goes quiet here and comes back in TearDown.
    void SetUp() override {
        Log::SetConsole(false);
        RegisterUiTypes();
    }
    void TearDown() override { Log::SetConsole(true); }
};

// The scale is widthRatio^(1-match) * heightRatio^match against a 1920 x 1080 reference. For 2400
// x 1080 the ratios are 1.25 and 1, so match 0.5 gives 1.118; a plain average would give 1.125,
// which the tolerance below rejects. A match of 7 counts as 1, leaving just the height ratio 1440
// / 1080. A zero width gives 1 instead of a scale of zero.
TEST_F(UiLayoutTest, CanvasScaleBlendsWidthAndHeightRatios) {
    struct Case {
        Vec2 screen;
        float match;
        float scale;
    };
    const std::vector<Case> cases = {
        {{1920, 1080}, 0.5f, 1},
        {{960, 540}, 0.5f, 0.5f},
        {{3840, 2160}, 0, 2},
        {{2400, 1080}, 0, 1.25f},          // a wide phone, matched by width
        {{2400, 1080}, 1, 1},              // ... by height
        {{2400, 1080}, 0.5f, 1.118034f},   // ... halfway, geometrically: sqrt(1.25)
        {{1920, 1440}, 7, 1.333333f},      // match clamped to 1
        {{0, 1080}, 0.5f, 1},              // no screen yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
        EXPECT_NEAR(UiLayout::CanvasScale({1920, 1080}, c.screen, c.match), c.scale, 1e-4f);
    }
}

// The anchors pick a box inside the parent, sizeDelta times scale is added to its size, and the
// pivot point is moved by position times scale. For "centred, moved" the parent's centre (300,
// 150) moves to (310, 130), and 100 x 40 around it gives (260, 110) to (360, 150). Y grows
// upwards, so anchor y 1 is the top edge.
TEST_F(UiLayoutTest, PlaceFollowsAnchorsPivotAndScale) {
    const UiRect parent{{100, 50}, {500, 250}};  // 400 x 200
    struct Case {
        const char* what;
        // A size is relative to the anchor span: with equal anchors it is the whole size, with
        // spread anchors it is what is added to the span. That is why -20 over the full 400 leaves
        // 380, and at scale 0.5 leaves 390.
        Vec2 anchorMin, anchorMax, pivot, position, size;
        float scale;
        UiRect expected;
    };
    const std::vector<Case> cases = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, 1, {{250, 130}, {350, 170}}},
        {"centred, moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 40}, 1, {{260, 110}, {360, 150}}},
        {"top-left corner, pivot top-left", {0, 1}, {0, 1}, {0, 1}, {5, -5}, {50, 20}, 1, {{105, 225}, {155, 245}}},
        {"bottom-right, pivot bottom-right", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {50, 20}, 1, {{450, 50}, {500, 70}}},
        {"stretched over the parent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, 1, parent},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, 1, {{110, 55}, {490, 245}}},
        {"stretched across the bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 30}, 1, {{100, 60}, {500, 90}}},
        {"half width from the left", {0, 0}, {0.5f, 1}, {0, 0.5f}, {0, 0}, {0, 0}, 1, {{100, 50}, {300, 250}}},
        {"scaled canvas", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {100, 40}, 2, {{220, 110}, {420, 190}}},
        {"scaled, stretched with margins", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {-20, -10}, 0.5f, {{100, 50}, {490, 245}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        RectTransform* rt = world.CreateObject("E")->AddComponent<RectTransform>();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.position;
        rt->sizeDelta = c.size;
        // Place gets the parent's rectangle and the scale as arguments, so the object needs
        // neither a canvas nor a parent here.
        ExpectRect(UiLayout::Place(*rt, parent, c.scale), c.expected);
    }
}

// Two canvases; the one created first sorts above. Tree: Back > Panel > (Left, Right > Deep).
struct TwoCanvases {
    // At 1920 x 1080 Popup covers (760, 440) to (1160, 640), Left (0, 440) to (200, 640), Right
    // (1720, 440) to (1920, 640) and Deep (1770, 490) to (1870, 590). Panel fills the screen
    // beneath them. The expected values in the tests below rest on these numbers.
    TwoCanvases() {
        top = world.CreateObject("Top");
        // Top is created first but sorts higher, so a layout that followed creation order would be
        // caught.
        top->AddComponent<Canvas>()->sortingOrder = 5;
        Element(world, "Popup", top, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200})
            ->AddComponent<Image>();
        back = world.CreateObject("Back");
        back->AddComponent<Canvas>();
        panel = Element(world, "Panel", back, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        panel->AddComponent<Image>();
        left = Element(world, "Left", panel, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {200, 200});
        left->AddComponent<Image>();
        right = Element(world, "Right", panel, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {200, 200});
        right->AddComponent<Image>();
        // Stretched over Right's 200 x 200 with -100 each way, Deep is 100 x 100 in its middle.
        deep = Element(world, "Deep", right, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -100});
        deep->AddComponent<Image>();
    }
    World world;
    // These point at objects in the world above, so they are good only while this struct lives and
    // the object has not been destroyed.
    GameObject *top, *back, *panel, *left, *right, *deep;
};

TEST_F(UiLayoutTest, CanvasesDrawBySortingOrderAndTreesParentsFirst) {
    TwoCanvases ui;
    // Later in the list means drawn on top. The canvas objects are listed too, each ahead of its
    // own tree, although they carry no Image.
    EXPECT_EQ(Names(UiLayout::Build(ui.world, {1920, 1080})),
              (std::vector<std::string>{"Back", "Panel", "Left", "Right", "Deep", "Top", "Popup"}));

    // Above Top's 5, so the whole Back tree moves behind Top's in the list and keeps its inner
    // order.
    ui.back->GetComponent<Canvas>()->sortingOrder = 9;
    EXPECT_EQ(Names(UiLayout::Build(ui.world, {1920, 1080})),
              (std::vector<std::string>{"Top", "Popup", "Back", "Panel", "Left", "Right", "Deep"}));

    // Inactive objects take their children with them; a disabled canvas draws nothing.
    ui.right->SetActive(false);
    ui.top->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(Names(UiLayout::Build(ui.world, {1920, 1080})), (std::vector<std::string>{"Back", "Panel", "Left"}));
}

// At 960 x 540 both ratios are 0.5, so Right is 100 wide and ends at the right edge: 860 to 960.
// Deep's margin of 50 a side becomes 25, giving 885 to 935.
TEST_F(UiLayoutTest, RectanglesScaleWithTheScreenAndWithLocalScale) {
    TwoCanvases ui;
    std::vector<UiElement> half = UiLayout::Build(ui.world, {960, 540});
    ExpectRect(Find(half, "Back")->rect, {{0, 0}, {960, 540}});
    ExpectRect(Find(half, "Right")->rect, {{860, 220}, {960, 320}});
    ExpectRect(Find(half, "Deep")->rect, {{885, 245}, {935, 295}});
    ExpectRect(Find(half, "Popup")->rect, {{380, 220}, {580, 320}});
    // An element's scale is the canvas scale times the local scales down to it. Here only the
    // canvas contributes; further down only Right's local scale does.
    EXPECT_FLOAT_EQ(Find(half, "Deep")->scale, 0.5f);

    // Scaling Right about its pivot (its right edge) shrinks it and its child towards it.
    ui.right->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    std::vector<UiElement> scaled = UiLayout::Build(ui.world, {1920, 1080});
    // The pivot sits at (1920, 540) and stays put. Deep's edges were 150 and 50 to the left of it
    // and are now 75 and 25, so it spans 1845 to 1895.
    ExpectRect(Find(scaled, "Right")->rect, {{1820, 490}, {1920, 590}});
    ExpectRect(Find(scaled, "Deep")->rect, {{1845, 515}, {1895, 565}});
    EXPECT_FLOAT_EQ(Find(scaled, "Deep")->scale, 0.5f);
    EXPECT_FLOAT_EQ(Find(scaled, "Left")->scale, 1);
}

// Alpha multiplies down the tree, so Deep gets 0.5 * 0.5 = 0.25 while Left has just the outer 0.5.
// One group with interactable off is enough to switch off everything below it, and that leaves
// blocksRaycasts untouched.
TEST_F(UiLayoutTest, CanvasGroupsMultiplyAlphaAndSwitchOffTheirSubtree) {
    TwoCanvases ui;
    auto* outer = ui.panel->AddComponent<CanvasGroup>();
    outer->alpha = 0.5f;
    auto* inner = ui.right->AddComponent<CanvasGroup>();
    inner->alpha = 0.5f;
    inner->interactable = false;
    std::vector<UiElement> e = UiLayout::Build(ui.world, {1920, 1080});
    EXPECT_FLOAT_EQ(Find(e, "Back")->alpha, 1);
    EXPECT_FLOAT_EQ(Find(e, "Left")->alpha, 0.5f);
    EXPECT_FLOAT_EQ(Find(e, "Deep")->alpha, 0.25f);
    EXPECT_TRUE(Find(e, "Left")->interactable);
    EXPECT_FALSE(Find(e, "Deep")->interactable);
    EXPECT_TRUE(Find(e, "Deep")->blocksRaycasts);

    inner->SetEnabled(false);  // a disabled group has no say
    // The elements are a snapshot, so a change to a group shows only after building again.
    e = UiLayout::Build(ui.world, {1920, 1080});
    EXPECT_FLOAT_EQ(Find(e, "Deep")->alpha, 0.5f);
    EXPECT_TRUE(Find(e, "Deep")->interactable);
}

TEST_F(UiLayoutTest, HitTestFindsTheTopmostRaycastTarget) {
    struct Case {
        const char* what;
        // A plain function pointer, so the setups capture nothing and reach the scene through
        // their argument alone.
        void (*setup)(TwoCanvases&);
        Vec2 point;
        const char* hit;  // nullptr: nothing
    };
    const Vec2 onDeep{1820, 540};
    const Vec2 onRightEdge{1730, 540};  // inside Right, outside Deep
    // Panel lies under this point too, which is what the inactive popup case falls back to.
    const Vec2 onPopup{960, 540};
    const std::vector<Case> cases = {
        {"the child drawn last", [](TwoCanvases&) {}, onDeep, "Deep"},
        {"around the child, its parent", [](TwoCanvases&) {}, onRightEdge, "Right"},
        {"the higher canvas covers the lower", [](TwoCanvases&) {}, onPopup, "Popup"},
        {"a child that is no raycast target lets the parent have it",
         [](TwoCanvases& u) { u.deep->GetComponent<Image>()->raycastTarget = false; }, onDeep, "Right"},
        {"a disabled image is no target", [](TwoCanvases& u) { u.deep->GetComponent<Image>()->SetEnabled(false); },
         onDeep, "Right"},
        {"a group that does not block lets the pointer through its subtree",
         [](TwoCanvases& u) { u.right->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, onDeep, "Panel"},
        {"a group that is not interactable still blocks",
         [](TwoCanvases& u) { u.right->AddComponent<CanvasGroup>()->interactable = false; }, onDeep, "Deep"},
        {"an inactive popup is not hit", [](TwoCanvases& u) { u.top->SetActive(false); }, onPopup, "Panel"},
        {"a canvas with no image under the point catches nothing",
         [](TwoCanvases& u) { u.panel->GetComponent<Image>()->raycastTarget = false; }, Vec2{960, 100}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoCanvases ui;
        c.setup(ui);
        const std::vector<UiElement> e = UiLayout::Build(ui.world, {1920, 1080});
        // The result is an index into the list it was given, or empty, so it has to be read
        // against the same list. The last case uses a point below Popup: with Panel no target,
        // Back still covers it but has no image to catch it.
        const std::optional<std::size_t> hit = UiLayout::HitTest(e, c.point);
        const std::string hitName = hit ? e[*hit].object->Name() : "nothing";
        EXPECT_EQ(hitName, c.hit ? c.hit : "nothing");
    }
}

// The UI system lays the scene out once and shares it until the scene changes shape (seen at
// once, even in the middle of a frame), the screen changes, or the frame's walks end (field
// changes, which nobody announces, are seen from then on).
TEST_F(UiLayoutTest, SharedLayoutIsKeptUntilTheSceneOrTheScreenChanges) {
    TwoCanvases ui;
    auto* system = ui.world.AddSystem(std::make_unique<UiSystem>(ui.world));
    const std::vector<UiElement>* first = &system->Layout();
    // No screen size has been set yet, so this also pins the system's starting size at 1920 x
    // 1080.
    EXPECT_EQ(Names(*first), Names(UiLayout::Build(ui.world, {1920, 1080})));
    EXPECT_EQ(&system->Layout(), first);

    struct Case {
        const char* what;
        std::function<void()> change;
        // Whether Layout() shows the change before the next Tick.
        bool seenAtOnce;
    };
    // The cases run in order on one scene, each on top of those before it. Right must be back on
    // before the later ones, and the screen stays at 960 x 540 for the last, where moving Left by
    // 50 shifts it 25 pixels.
    const std::vector<Case> cases = {
        {"a panel switched off", [&] { ui.right->SetActive(false); }, true},
        {"back on", [&] { ui.right->SetActive(true); }, true},
        {"a new element", [&] { Element(ui.world, "New", ui.panel, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}); }, true},
        {"an image disabled", [&] { ui.left->GetComponent<Image>()->SetEnabled(false); }, true},
        {"an element destroyed", [&] { ui.world.Destroy(ui.deep); }, true},
        {"a smaller screen", [&] { system->SetScreenSize({960, 540}); }, true},
        {"a rectangle moved", [&] { ui.left->GetComponent<RectTransform>()->anchoredPosition = {50, 0}; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // A fresh build is the yardstick, and it always sees the current fields. The shared layout
        // is compared with it before and after a frame.
        const std::vector<std::string> now = Names(UiLayout::Build(ui.world, system->ScreenSize()));
        // Names alone would miss a resized screen or a moved element, which keep the same list.
        const auto rects = [](const std::vector<UiElement>& es) {
            std::vector<UiRect> out;
            for (const UiElement& e : es) out.push_back(e.rect);
            return out;
        };
        const bool same = Names(system->Layout()) == now &&
                          rects(system->Layout()) == rects(UiLayout::Build(ui.world, system->ScreenSize()));
        // For the moved rectangle this expects a difference: the shared layout must still hold the
        // old place until the frame is over.
        EXPECT_EQ(same, c.seenAtOnce);
        ui.world.Tick(0.1f);
        EXPECT_EQ(Names(system->Layout()), now) << "after the frame";
        EXPECT_EQ(rects(system->Layout()), rects(UiLayout::Build(ui.world, system->ScreenSize())));
    }
}

}  // namespace
