#include "engine/services/ads/AdScreens.h"

#include "engine/core/Layers.h"
#include "engine/services/ads/AdNetwork.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"

#include <algorithm>

namespace engine::ads {

namespace {

// Brand colours of the house advert. The backdrop is opaque: the advert is a screen of its
// own, nothing of the game shows through it.
constexpr Color kBackdrop{0.03f, 0.03f, 0.05f, 1.0f};
constexpr Color kFrame{0.09f, 0.06f, 0.06f, 1.0f};
constexpr Color kBannerBack{0.08f, 0.06f, 0.06f, 1.0f};
constexpr Color kTitleRed{0.78f, 0.08f, 0.08f, 1.0f};
constexpr Color kCloseBack{0.2f, 0.2f, 0.22f, 0.9f};

RectTransform* Rect(GameObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size) {
    auto* r = o.AddComponent<RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return r;
}

Text* Label(World& world, GameObject& parent, const char* name, std::string text, int fontSize, Color color,
            Vec2 position, Vec2 size) {
    GameObject* o = world.CreateObject(name, &parent.GetTransform());
    o->SetLayer(Layers::UI);
    Rect(*o, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    auto* t = o->AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = fontSize;
    t->color = color;
    return t;
}

}  // namespace

void AdOverlay::Close() {
    if (!IsAlive()) return;
    AdNetwork::Get().CloseFullScreen(GetGameObject());
}

void AdBannerStrip::Click() {
    if (!IsAlive()) return;
    AdNetwork::Get().BannerTapped(GetGameObject());
}

void RegisterAdTypes() {
    Registry::Get().Register<AdOverlay>("AdOverlay");
    Registry::Get().Register<AdBannerStrip>("AdBannerStrip");
}

// The advert's frame keeps this far (reference pixels) from the sides and from the top and
// bottom of the screen: the band where a game keeps its clock and pause button stays clear,
// and the close button sits in the frame's own top right corner.
constexpr Vec2 kFrameMargin{120, 150};
constexpr float kCloseSize = 96;
constexpr float kCloseInset = 24;

FullScreenParts BuildFullScreen(World& world, ScreenKind kind, const AdCreative& creative) {
    RegisterAdTypes();
    FullScreenParts parts;
    GameObject* root = world.CreateObject(kOverlayName);
    root->SetLayer(Layers::UI);
    // The advert stays on screen while the game changes scenes under it.
    world.DontDestroyOnLoad(root);
    Rect(*root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = kFullScreenAdSortingOrder;
    root->AddComponent<CanvasGroup>();
    root->AddComponent<AdOverlay>();
    parts.root = root;

    GameObject* backdrop = world.CreateObject("AdBackdrop", &root->GetTransform());
    backdrop->SetLayer(Layers::UI);
    Rect(*backdrop, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* image = backdrop->AddComponent<Image>();
    image->color = kBackdrop;
    image->raycastTarget = true;  // nothing under the advert can be touched

    GameObject* frame = world.CreateObject("AdFrame", &root->GetTransform());
    frame->SetLayer(Layers::UI);
    Rect(*frame, {0, 0}, {1, 1}, {0, 0}, -2.0f * kFrameMargin);
    frame->AddComponent<Image>()->color = kFrame;

    const char* label = kind == ScreenKind::Rewarded ? "Rewarded video" : "Advertisement";
    Label(world, *root, "AdLabel", label, 28, {0.7f, 0.7f, 0.7f, 1}, {0, 460}, {900, 50});
    Label(world, *root, "AdTitle", creative.title, 120, kTitleRed, {0, 120}, {1400, 180});
    Label(world, *root, "AdTagline", creative.tagline, 44, Color::White(), {0, -40}, {1600, 80});
    parts.countdown = Label(world, *root, kCountdownName, "", 36, {0.85f, 0.85f, 0.85f, 1}, {0, -300}, {900, 60});

    GameObject* close = world.CreateObject(kCloseButtonName, &root->GetTransform());
    close->SetLayer(Layers::UI);
    const Vec2 closeCentre = kFrameMargin + Vec2(kCloseInset + kCloseSize / 2);
    Rect(*close, {1, 1}, {1, 1}, -closeCentre, {kCloseSize, kCloseSize});
    auto* closeImage = close->AddComponent<Image>();
    closeImage->color = kCloseBack;
    parts.close = close->AddComponent<Button>();
    parts.close->onClick.bindings.push_back({Ref<GameObject>(root), "AdOverlay", "Close", std::nullopt});
    Label(world, *close, "AdCloseLabel", "X", 48, Color::White(), {0, 0}, {kCloseSize, kCloseSize});
    return parts;
}

GameObject* BuildBannerStrip(World& world, BannerPosition position, int height, const AdCreative& creative) {
    RegisterAdTypes();
    GameObject* root = world.CreateObject(kBannerCanvasName);
    root->SetLayer(Layers::UI);
    // Like the phone's banner over the whole app, it stays while scenes change under it.
    world.DontDestroyOnLoad(root);
    Rect(*root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    root->AddComponent<Canvas>()->sortingOrder = kBannerSortingOrder;

    GameObject* strip = world.CreateObject(kBannerName, &root->GetTransform());
    strip->SetLayer(Layers::UI);
    const bool top = position == BannerPosition::Top;
    auto* rect = Rect(*strip, {0, top ? 1.0f : 0.0f}, {1, top ? 1.0f : 0.0f}, {0, 0}, {0, float(height)});
    rect->pivot = {0.5f, top ? 1.0f : 0.0f};
    strip->AddComponent<Image>()->color = kBannerBack;
    strip->AddComponent<Button>()->onClick.bindings.push_back(
        {Ref<GameObject>(strip), "AdBannerStrip", "Click", std::nullopt});
    strip->AddComponent<AdBannerStrip>();

    GameObject* text = world.CreateObject("AdBannerText", &strip->GetTransform());
    text->SetLayer(Layers::UI);
    Rect(*text, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* t = text->AddComponent<Text>();
    t->text = creative.bannerText;
    t->fontSize = std::max(16, height / 2);
    t->color = Color::White();
    return root;
}

}  // namespace engine::ads
