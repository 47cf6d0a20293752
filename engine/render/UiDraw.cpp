/*
 * Paints a world's UI into ImGui's background draw list. DrawUi takes the laid out elements in
 * order and draws each one's images, then its slider or dropdown, then its texts; an open dropdown
 * list and the touch keyboard come last so that they lie on top. Geometry stays in layout pixels
 * with y up until Canvas2D converts it. LoadUiFonts has to add the faces to the atlas beforehand,
 * otherwise texts use ImGui's current font. The faces found for a draw are shared through
 * g_frameFonts, which DrawUi refills before any text is measured.
 */
#include "engine/render/UiDraw.h"

#include "engine/platform/Log.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TouchScreenKeyboard.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSystem.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

namespace {

constexpr const char* RegularFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* BoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Texts are drawn from the nearest size at or above theirs, scaled down; three sizes keep
// the atlas small and the glyphs sharp from small labels to titles.
constexpr float FontSizes[] = {18, 36, 72};

// Our faces are found again by their name in the atlas of whatever ImGui context is
// current, so nothing dangles when a context (and its atlas) goes and another comes.
constexpr const char* RegularName = "WH DejaVu Sans";
constexpr const char* BoldName = "WH DejaVu Sans Bold";

// Builds the key that AddFace stores and FacesIn searches for, such as "WH DejaVu Sans 18". The
// size is cut to a whole number, so two sizes differing only in their fraction would share a key.
std::string FaceName(const char* face, float size) { return std::string(face) + " " + std::to_string(int(size)); }

// The faces of that name in the atlas, by size.
std::vector<std::pair<float, ImFont*>> FacesIn(ImFontAtlas& atlas, const char* face) {
    // Filled in the order of FontSizes, smallest first whatever the order in the atlas; PickFont
    // relies on that.
    std::vector<std::pair<float, ImFont*>> out;
    for (float size : FontSizes) {
        const std::string name = FaceName(face, size);
        for (ImFont* font : atlas.Fonts)
            if (font->ConfigData && font->ConfigDataCount > 0 && name == font->ConfigData[0].Name)
                out.emplace_back(size, font);
    }
    return out;
}

// The faces of the current atlas, looked up once per DrawUi.
struct FrameFonts {
    std::vector<std::pair<float, ImFont*>> regular;
    std::vector<std::pair<float, ImFont*>> bold;
};
// Holds pointers owned by the atlas, so they are good only for the DrawUi call that looked them
// up.
FrameFonts g_frameFonts;

// Bold falls back to the regular faces, and with neither loaded ImGui's current font is used. The
// factor lets a face be enlarged slightly: 20 pixels still takes the 18 face, 21 needs 18.9 and so
// takes 36. Beyond 80 pixels no face is large enough and the 72 one is scaled up.
const ImFont* PickFont(float pixels, bool bold) {
    const auto& set = bold && !g_frameFonts.bold.empty() ? g_frameFonts.bold : g_frameFonts.regular;
    if (set.empty()) return ImGui::GetFont();
    for (const auto& [size, font] : set)
        if (size >= pixels * 0.9f) return font;
    return set.back().second;
}

bool AddFace(ImFontAtlas& atlas, const char* path, const char* face) {
    // ImGui asserts on a file it cannot open, so look first.
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        Log::Warning("UI font {} is missing; texts use ImGui's built-in font", path);
        return false;
    }
    bool any = false;
    for (float size : FontSizes) {
        ImFontConfig config;
        // Large glyphs gain nothing from sub-pixel oversampling but cost atlas space.
        config.OversampleH = size <= 20 ? 2 : 1;
        config.OversampleV = 1;
        const std::string name = FaceName(face, size);
        std::snprintf(config.Name, sizeof config.Name, "%s", name.c_str());
        // The call stands before `|| any` so that every size is attempted; the other way round,
        // the first success would skip the rest.
        any = atlas.AddFontFromFileTTF(path, size, &config) != nullptr || any;
    }
    if (!any) Log::Warning("UI font {} could not be read; texts use ImGui's built-in font", path);
    return any;
}

// `alpha` is the element's own opacity and multiplies the colour's. Clamping comes after that
// product, so tints outside 0 to 1 still give a valid packed colour.
ImU32 ToU32(const Color& c, float alpha) {
    return ImGui::ColorConvertFloat4ToU32(
        ImVec4(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
               std::clamp(c.a * alpha, 0.0f, 1.0f)));
}

Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Layout pixels (origin bottom left) to ImGui's display coordinates (origin top left).
struct Canvas2D {
    // The draw list belongs to ImGui. `screen` is the layout size and `k` the display pixels per
    // layout pixel on each axis.
    ImDrawList* list;
    Vec2 screen;
    Vec2 k;

    // With a screen of 800 by 600 and k of 2, the layout point (100, 500) becomes (200, 200): 100
    // below the top edge, then doubled.
    ImVec2 At(Vec2 p) const { return ImVec2(p.x * k.x, (screen.y - p.y) * k.y); }
    void Rect(const UiRect& r, ImU32 color, float rounding = 0) const {
        // ImGui wants the upper left corner first, which with y up is min.x with max.y. The
        // rounding is passed on in display pixels, not scaled by k.
        list->AddRectFilled(At({r.min.x, r.max.y}), At({r.max.x, r.min.y}), color, rounding);
    }
    void Triangle(Vec2 a, Vec2 b, Vec2 c, ImU32 color) const { list->AddTriangleFilled(At(a), At(b), At(c), color); }
    // Part `r` of a sprite drawn over `whole`: the texture is mapped onto `whole`, so a
    // partly filled image shows the part of the picture it covers. Texture rows run top down.
    ImVec2 Uv(const UiRect& whole, Vec2 p) const {
        // An empty rectangle gives coordinate 0 rather than a division by zero. For a `whole` 200
        // wide starting at x 0, the point x = 50 maps to u = 0.25.
        const Vec2 size = whole.Size();
        return ImVec2(size.x > 0 ? (p.x - whole.min.x) / size.x : 0, size.y > 0 ? (whole.max.y - p.y) / size.y : 0);
    }
    void Image(const UiRect& whole, const UiRect& r, ImTextureID texture, ImU32 color) const {
        list->AddImage(texture, At({r.min.x, r.max.y}), At({r.max.x, r.min.y}), Uv(whole, {r.min.x, r.max.y}),
                       Uv(whole, {r.max.x, r.min.y}), color);
    }
};

// ---------------------------------------------------------------- images

// Where a ray from the centre at `angle` (radians, y up) leaves the rectangle.
Vec2 OnRectEdge(const UiRect& r, float angle) {
    // The ray meets a vertical side after half.x / |dx| and a horizontal one after half.y / |dy|;
    // the nearer hit is the edge. An axis the ray barely moves along is skipped to avoid dividing
    // by almost zero. In a 200 by 100 rectangle at 45 degrees the distances are about 141 and 71,
    // so the ray leaves through the top, 50 right of and 50 above the centre.
    const Vec2 c = r.Center();
    const Vec2 half = r.Size() * 0.5f;
    const float dx = std::cos(angle), dy = std::sin(angle);
    float t = FLT_MAX;
    if (std::abs(dx) > 1e-6f) t = std::min(t, half.x / std::abs(dx));
    if (std::abs(dy) > 1e-6f) t = std::min(t, half.y / std::abs(dy));
    return c + Vec2{dx, dy} * t;
}

// The filled part of a radial fill as a fan of triangles about the centre: (centre, a, b)
// for each consecutive pair of points.
std::vector<Vec2> RadialFan(const UiRect& r, float amount, int origin, bool clockwise) {
    constexpr float Pi = 3.14159265358979f;
    // Origins: bottom, right, top, left.
    const float starts[] = {-Pi / 2, 0, Pi / 2, Pi};
    const float start = starts[std::clamp(origin, 0, 3)];
    // Angles grow anticlockwise because y is up, hence the negative sweep for clockwise.
    const float sweep = 2 * Pi * amount * (clockwise ? -1.0f : 1.0f);
    // Between corners the edge of the rectangle is straight, so the sweep's two ends and the
    // corners it passes make the exact outline.
    std::vector<float> angles{start, start + sweep};
    const Vec2 half = r.Size() * 0.5f;
    const float corner = std::atan2(half.y, half.x);
    for (float base : {corner, Pi - corner, Pi + corner, 2 * Pi - corner})
        for (float turn : {-2 * Pi, 0.0f, 2 * Pi}) {
            const float a = base + turn;
            // Keeps a corner lying ahead of the start in the sweep's direction and short of its
            // end. On a square, a quarter fill anticlockwise from the right sweeps 0 to 90 degrees
            // and takes in the corner at 45, giving three points and two triangles.
            if ((a - start) * (sweep >= 0 ? 1 : -1) > 0 && std::abs(a - start) < std::abs(sweep)) angles.push_back(a);
        }
    // Sorted along the sweep, so that neighbouring points bound neighbouring triangles of the fan.
    std::sort(angles.begin(), angles.end(), [&](float a, float b) { return sweep >= 0 ? a < b : a > b; });
    std::vector<Vec2> points;
    for (float a : angles) points.push_back(OnRectEdge(r, a));
    return points;
}

void DrawRadial(const Canvas2D& c, const UiRect& r, float amount, int origin, bool clockwise, ImU32 color,
                ImTextureID texture) {
    const std::vector<Vec2> fan = RadialFan(r, amount, origin, clockwise);
    if (fan.size() < 2) return;
    const Vec2 centre = r.Center();
    if (!texture) {
        // A fan without anti-aliased fringes: fringes would show the seams between its triangles.
        const ImDrawListFlags flags = c.list->Flags;
        // The flags belong to the whole draw list, so they are put back afterwards; shapes drawn
        // later would otherwise lose their smooth edges.
        c.list->Flags &= ~ImDrawListFlags_AntiAliasedFill;
        for (std::size_t i = 0; i + 1 < fan.size(); ++i) c.Triangle(centre, fan[i], fan[i + 1], color);
        c.list->Flags = flags;
        return;
    }
    const int triangles = static_cast<int>(fan.size() - 1);
    // The texture must be set before space is reserved, because the draw command that receives the
    // triangles is tied to it.
    c.list->PushTextureID(texture);
    // Triangles share no vertices here, so indices and vertices number three per triangle. The
    // loop below has to write exactly what is reserved.
    c.list->PrimReserve(triangles * 3, triangles * 3);
    for (int i = 0; i < triangles; ++i)
        for (Vec2 p : {centre, fan[static_cast<std::size_t>(i)], fan[static_cast<std::size_t>(i) + 1]}) {
            // The index goes first: PrimWriteVtx advances _VtxCurrentIdx, so after it the index
            // would point one vertex too far.
            c.list->PrimWriteIdx(static_cast<ImDrawIdx>(c.list->_VtxCurrentIdx));
            c.list->PrimWriteVtx(c.At(p), c.Uv(r, p), color);
        }
    c.list->PopTextureID();
}

// An image in its colour, or its sprite tinted by that colour when there is a texture.
void DrawImage(const Canvas2D& c, const UiRect& r, const Image& image, const Color& color, float alpha,
               ImTextureID texture) {
    // Nothing is drawn at 0 or below, and from 1 up the whole rectangle is drawn whatever the fill
    // method, so the partial cases work strictly between the two.
    const float amount = image.FillAmount();
    if (amount <= 0) return;
    const ImU32 col = ToU32(color, alpha);
    // Passing the full `r` beside `shown` makes a partial fill crop the sprite instead of
    // squeezing it.
    auto part = [&](const UiRect& shown) {
        if (texture) c.Image(r, shown, texture, col);
        else c.Rect(shown, col);
    };
    if (amount >= 1) {
        part(r);
        return;
    }
    UiRect shown = r;
    switch (image.fillMethod) {
        // Origin 1 fills from the right, any other value from the left. For a rectangle 200 wide
        // filled to 0.25, the strip is 50 wide at that side.
        case FillMethod::Horizontal:
            if (image.fillOrigin == 1) shown.min.x = r.max.x - r.Size().x * amount;
            else shown.max.x = r.min.x + r.Size().x * amount;
            part(shown);
            break;
        // Origin 1 fills from the top down, any other value from the bottom up.
        case FillMethod::Vertical:
            if (image.fillOrigin == 1) shown.min.y = r.max.y - r.Size().y * amount;
            else shown.max.y = r.min.y + r.Size().y * amount;
            part(shown);
            break;
        case FillMethod::Radial360:
            DrawRadial(c, r, amount, image.fillOrigin, image.fillClockwise, col, texture);
            break;
    }
}

// The order is the precedence: disabled, whether on the button or through its element, beats
// pressed, and pressed beats hovered. Without a UI system there is no pointer state, so an enabled
// button has its normal colour.
Color ButtonTint(const Button& button, const UiElement& e, const UiSystem* ui) {
    if (!button.interactable || !e.interactable) return button.disabledColor;
    if (ui && ui->IsPressed(*e.object)) return button.pressedColor;
    if (ui && ui->IsHovered(*e.object)) return button.highlightedColor;
    return button.normalColor;
}

// ---------------------------------------------------------------- text

struct Anchor {
    float x = 0.5f;  // 0 left, 0.5 centre, 1 right
    float y = 0.5f;  // 0 top, 0.5 middle, 1 bottom
};

// Searches for words regardless of case, so "UpperLeft" and "top left" both give (0, 0). An axis
// with no recognised word stays centred, as both do for "MiddleCenter".
Anchor ParseAlignment(const std::string& alignment) {
    std::string a = alignment;
    for (char& ch : a) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    Anchor out;
    if (a.find("left") != std::string::npos) out.x = 0;
    else if (a.find("right") != std::string::npos) out.x = 1;
    if (a.find("upper") != std::string::npos || a.find("top") != std::string::npos) out.y = 0;
    else if (a.find("lower") != std::string::npos || a.find("bottom") != std::string::npos) out.y = 1;
    return out;
}

// A stretch of one line in a single font and colour. The width is in layout pixels; the font is
// borrowed from the atlas.
struct Piece {
    std::string text;
    Color color;
    const ImFont* font;
    float width;
};

// `width` is kept equal to the sum of the pieces' widths, for both wrapping and horizontal
// alignment.
struct Line {
    std::vector<Piece> pieces;
    float width = 0;
};

float Measure(const ImFont* font, float size, std::string_view s) {
    if (s.empty()) return 0;
    // The zero wrap width turns off ImGui's own wrapping, since BreakLines decides the breaks.
    return font->CalcTextSizeA(size, FLT_MAX, 0, s.data(), s.data() + s.size()).x;
}

// Word-wraps the runs at `maxWidth`; a single word wider than that stays on its own line.
// The spaces before a word that moves to the next line are dropped with the break.
std::vector<Line> BreakLines(const std::vector<TextRun>& runs, float size, float maxWidth) {
    // There is always a current line, so even empty input yields one line and `lines.back()` is
    // valid throughout.
    std::vector<Line> lines(1);
    auto push = [&](std::string_view s, const TextRun& run, const ImFont* font) {
        if (s.empty()) return;
        const float w = Measure(font, size, s);
        Line& line = lines.back();
        // Text that continues in the same style joins the last piece, so a plain line ends up as
        // one piece and one AddText call.
        if (!line.pieces.empty() && line.pieces.back().font == font && line.pieces.back().color == run.color) {
            line.pieces.back().text += s;
            line.pieces.back().width += w;
        } else {
            line.pieces.push_back({std::string(s), run.color, font, w});
        }
        line.width += w;
    };
    for (const TextRun& run : runs) {
        const ImFont* font = PickFont(size, run.bold);
        std::string_view rest = run.text;
        while (!rest.empty()) {
            // Each newline opens a line, so "a\n\nb" makes three with the middle one empty but
            // still taking up height.
            if (rest.front() == '\n') {
                lines.emplace_back();
                rest.remove_prefix(1);
                continue;
            }
            // The next word with the spaces before it.
            std::size_t end = 0;
            while (end < rest.size() && rest[end] == ' ') ++end;
            while (end < rest.size() && rest[end] != ' ' && rest[end] != '\n') ++end;
            // "ab  cd" is cut into "ab" and "  cd". A token has at least one character, since a
            // leading newline was handled above, so the loop always advances.
            const std::string_view token = rest.substr(0, end);
            const std::size_t first = token.find_first_not_of(' ');
            const std::string_view word = first == std::string_view::npos ? std::string_view{} : token.substr(first);
            const float w = Measure(font, size, token);
            if (maxWidth > 0 && !lines.back().pieces.empty() && lines.back().width + w > maxWidth && !word.empty()) {
                lines.emplace_back();
                push(word, run, font);
            } else {
                push(token, run, font);
            }
            rest.remove_prefix(end);
        }
    }
    return lines;
}

void DrawRuns(const Canvas2D& c, const UiRect& r, const std::vector<TextRun>& runs, float pixels, Anchor anchor,
              float alpha) {
    if (pixels <= 0) return;
    const std::vector<Line> lines = BreakLines(runs, pixels, r.Size().x);
    const float lineHeight = pixels;
    // The anchor shares out the spare height: in a rectangle from y 0 to 100, a block 40 high
    // anchored at 0.5 starts at 70 and ends at 30. A block that is too tall gives negative spare
    // height and, when centred, sticks out equally above and below.
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    // Top of the block, in layout pixels (y up).
    const float top = r.max.y - (r.Size().y - blockHeight) * anchor.y;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        // Lines are aligned one by one, each by its own width.
        float x = r.min.x + (r.Size().x - line.width) * anchor.x;
        const float y = top - lineHeight * static_cast<float>(i);
        for (const Piece& p : line.pieces) {
            const ImVec2 at = c.At({x, y});
            // Wrapping was worked out in layout pixels; only here does the glyph size become
            // display pixels, by the vertical scale.
            c.list->AddText(p.font, pixels * c.k.y, at, ToU32(p.color, alpha), p.text.data(), p.text.data() + p.text.size());
            x += p.width;
        }
    }
}

void DrawPlainText(const Canvas2D& c, const UiRect& r, std::string_view text, float pixels, Anchor anchor,
                   const Color& color, float alpha) {
    // Skips RichText::Parse, so markup in option names or typed text appears as written.
    DrawRuns(c, r, {TextRun{std::string(text), color, false}}, pixels, anchor, alpha);
}

// ---------------------------------------------------------------- controls

void DrawSlider(const Canvas2D& c, const UiRect& r, const Slider& slider, float alpha) {
    // A slider made of child images draws through them.
    if (slider.fillRect.Get() || slider.handleRect.Get()) return;
    // In a slider 200 by 20 at 0.5, the track is 6 high, the fill ends 100 from the left and the
    // handle is a circle of radius 9 around that point. At either end of the range half the handle
    // lies outside the rectangle.
    const float t = slider.NormalizedValue();
    const float h = r.Size().y;
    const UiRect track{{r.min.x, r.Center().y - h * 0.15f}, {r.max.x, r.Center().y + h * 0.15f}};
    c.Rect(track, ToU32({0.25f, 0.25f, 0.25f, 1}, alpha), h * 0.15f);
    UiRect fill = track;
    fill.max.x = track.min.x + track.Size().x * t;
    c.Rect(fill, ToU32({0.85f, 0.85f, 0.85f, 1}, alpha), h * 0.15f);
    const Vec2 handle{fill.max.x, r.Center().y};
    c.list->AddCircleFilled(c.At(handle), h * 0.45f * c.k.y, ToU32(Color::White(), alpha));
}

// Weighs the channels by perceived brightness and ignores alpha: pure green (0.587) counts as
// light, pure red (0.299) as dark.
bool IsLight(const Color& color) { return 0.299f * color.r + 0.587f * color.g + 0.114f * color.b > 0.5f; }

void DrawDropdown(const Canvas2D& c, const UiRect& r, const Dropdown& dropdown, float alpha) {
    // The image on the same object is the box behind the caption, so its colour decides between
    // dark and white ink. Without one, dark ink is used.
    const Image* box = dropdown.GetGameObject().GetComponent<Image>();
    const Color ink = !box || IsLight(box->color) ? Color{0.12f, 0.12f, 0.12f, 1} : Color::White();
    const float h = r.Size().y;
    // With a caption text assigned, that object is left to show the choice. Value() is used as an
    // index here, so it has to lie within `options`.
    if (!dropdown.captionText.Get() && !dropdown.options.empty()) {
        const UiRect caption{{r.min.x + h * 0.3f, r.min.y}, {r.max.x - h, r.max.y}};
        DrawPlainText(c, caption, dropdown.options[static_cast<std::size_t>(dropdown.Value())], h * 0.5f, {0, 0.5f},
                      ink, alpha);
    }
    // The arrow sits in the square at the right end that the caption leaves free: for a box 200 by
    // 20 its middle is at x 190. With y up, the vertex at -0.7 s is the lowest, so it points down.
    const Vec2 mid{r.max.x - h * 0.5f, r.Center().y};
    const float s = h * 0.15f;
    c.Triangle({mid.x - s, mid.y + s * 0.5f}, {mid.x + s, mid.y + s * 0.5f}, {mid.x, mid.y - s * 0.7f}, ToU32(ink, alpha));
}

// Row i stands for options[i], so `list` must have been laid out for no more rows than there are
// options.
void DrawDropdownList(const Canvas2D& c, const Dropdown& dropdown, const DropdownListLayout& list,
                      std::optional<std::size_t> pressed, float alpha) {
    c.Rect(list.list, ToU32({0.96f, 0.96f, 0.96f, 1}, alpha));
    const Color ink{0.12f, 0.12f, 0.12f, 1};
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const UiRect& row = list.items[i];
        // The pressed row's colour replaces the selection colour. An empty `pressed` equals no
        // index, so then only the selected row is marked.
        if (pressed == i) c.Rect(row, ToU32({0.70f, 0.75f, 0.85f, 1}, alpha));
        else if (static_cast<int>(i) == dropdown.Value()) c.Rect(row, ToU32({0.82f, 0.87f, 1.0f, 1}, alpha));
        const float h = row.Size().y;
        const UiRect label{{row.min.x + h * 0.3f, row.min.y}, {row.max.x - h * 0.3f, row.max.y}};
        DrawPlainText(c, label, dropdown.options[i], h * 0.5f, {0, 0.5f}, ink, alpha);
    }
}

void DrawKeyboardPanel(const Canvas2D& c, const TouchScreenKeyboard& keyboard) {
    // The panel is laid out from the screen size alone, apart from the world's elements, and drawn
    // at full alpha.
    const KeyboardPanelLayout l = KeyboardPanelLayout::For(c.screen);
    c.Rect(l.panel, ToU32({0.12f, 0.12f, 0.14f, 0.96f}, 1));
    c.Rect(l.field, ToU32(Color::White(), 1), 6);
    const float pad = l.field.Size().y * 0.2f;
    const UiRect inner{{l.field.min.x + pad, l.field.min.y}, {l.field.max.x - pad, l.field.max.y}};
    // The caret shows where typing goes.
    DrawPlainText(c, inner, keyboard.Text() + "|", l.fontSize, {0, 0.5f}, {0.1f, 0.1f, 0.1f, 1}, 1);
    c.Rect(l.ok, ToU32({0.20f, 0.50f, 0.90f, 1}, 1), 6);
    DrawPlainText(c, l.ok, "OK", l.fontSize, {0.5f, 0.5f}, Color::White(), 1);
    c.Rect(l.close, ToU32({0.60f, 0.20f, 0.20f, 1}, 1), 6);
    const Vec2 m = l.close.Center();
    const float s = l.close.Size().y * 0.22f;
    const ImU32 white = ToU32(Color::White(), 1);
    // Two diagonals form the cross on the close button; their thickness is in display pixels.
    c.list->AddLine(c.At({m.x - s, m.y - s}), c.At({m.x + s, m.y + s}), white, 3);
    c.list->AddLine(c.At({m.x - s, m.y + s}), c.At({m.x + s, m.y - s}), white, 3);
}

}  // namespace

bool LoadUiFonts() { return LoadUiFonts(RegularFontPath, BoldFontPath); }

bool LoadUiFonts(const std::string& regularPath, const std::string& boldPath) {
    if (!ImGui::GetCurrentContext()) {
        Log::Error("LoadUiFonts needs an ImGui context");
        return false;
    }
    // Faces must be added outside an ImGui frame, as the atlas is locked between NewFrame and the
    // frame's end.
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    // Finding one of the two families is enough, so repeated calls add no duplicates, but a family
    // missing from the first load is not tried again for this atlas.
    if (!FacesIn(atlas, RegularName).empty() || !FacesIn(atlas, BoldName).empty()) return true;  // already there
    // The first font is ImGui's default for the renderer's own windows: keep it the built-in one.
    if (atlas.Fonts.empty()) atlas.AddFontDefault();
    // Both results are taken before they are combined, so the bold face is tried even when the
    // regular one fails.
    const bool regular = AddFace(atlas, regularPath.c_str(), RegularName);
    const bool bold = AddFace(atlas, boldPath.c_str(), BoldName);
    return regular || bold;
}

void DrawUi(World& world, Vec2 screen, SpriteTextures* sprites) {
    if (!ImGui::GetCurrentContext() || screen.x <= 0 || screen.y <= 0) return;
    UiSystem* ui = world.GetSystem<UiSystem>();
    // The size is set before Layout() is asked for, so that the elements fit this frame's screen.
    if (ui) ui->SetScreenSize(screen);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Without a usable display size, layout pixels are taken as display pixels. A 1600 by 1200
    // display over an 800 by 600 screen gives 2 on both axes.
    const Vec2 k = display.x > 0 && display.y > 0 ? Vec2{display.x / screen.x, display.y / screen.y} : Vec2{1, 1};
    // The background list lies behind all ImGui windows, so those cover the UI.
    const Canvas2D c{ImGui::GetBackgroundDrawList(), screen, k};
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    g_frameFonts = {FacesIn(atlas, RegularName), FacesIn(atlas, BoldName)};

    std::vector<UiElement> own;  // without a UI system there is no shared layout
    const std::vector<UiElement>& layout = ui ? ui->Layout() : (own = UiLayout::Build(world, screen));
    // Later elements paint over earlier ones, so the layout's order is the stacking order.
    for (const UiElement& e : layout) {
        if (e.alpha <= 0) continue;
        const GameObject& o = *e.object;
        // Images first, then what controls draw over them, then texts.
        const Button* button = nullptr;
        const Slider* slider = nullptr;
        const Dropdown* dropdown = nullptr;
        // Controls are collected before anything is drawn, because a button may come after the
        // image it tints in the component list. The first live and enabled one of each kind
        // counts.
        for (const auto& comp : o.Components()) {
            if (!comp->IsAlive() || !comp->Enabled()) continue;
            if (auto* b = dynamic_cast<const Button*>(comp.get()); b && !button) button = b;
            else if (auto* s = dynamic_cast<const Slider*>(comp.get()); s && !slider) slider = s;
            else if (auto* d = dynamic_cast<const Dropdown*>(comp.get()); d && !dropdown) dropdown = d;
        }
        for (const auto& comp : o.Components()) {
            const auto* image = dynamic_cast<const Image*>(comp.get());
            if (!image || !image->IsAlive() || !image->Enabled()) continue;
            Color color = image->color;
            // The tint applies to every image on the button's object and scales alpha too; the
            // component's own colour is untouched.
            if (button) color = Multiply(color, ButtonTint(*button, e, ui));
            std::optional<SpriteTexture> sprite;
            if (sprites && !image->sprite.empty()) sprite = sprites->Find(image->sprite);
            // Without a sprite source, a sprite name or a loaded texture this passes null, and the
            // image becomes a plain coloured shape.
            DrawImage(c, e.rect, *image, color, e.alpha, sprite ? static_cast<ImTextureID>(sprite->id) : nullptr);
        }
        if (slider) DrawSlider(c, e.rect, *slider, e.alpha);
        if (dropdown) DrawDropdown(c, e.rect, *dropdown, e.alpha);
        for (const auto& comp : o.Components()) {
            const auto* text = dynamic_cast<const Text*>(comp.get());
            if (!text || !text->IsAlive() || !text->Enabled() || text->text.empty()) continue;
            // Font size times element scale is still in layout pixels: 20 at scale 1.5 wraps and
            // aligns as 30.
            DrawRuns(c, e.rect, RichText::Parse(text->text, text->color), static_cast<float>(text->fontSize) * e.scale,
                     ParseAlignment(text->alignment), e.alpha);
        }
    }

    // The list waits until all elements are drawn, so later ones cannot cover it. It is placed
    // from its owner's rectangle and drawn at alpha 1 even if the owner is faded.
    if (ui) {
        if (Dropdown* open = ui->OpenDropdown(); open && open->GetGameObject().ActiveInHierarchy()) {
            for (const UiElement& e : layout)
                if (e.object == &open->GetGameObject())
                    DrawDropdownList(c, *open, DropdownListLayout::For(e.rect, open->options.size(), screen),
                                     ui->PressedDropdownItem(), 1);
        }
    }
    // The shared pointer keeps the keyboard alive while its panel is drawn.
    if (std::shared_ptr<TouchScreenKeyboard> keyboard = TouchScreenKeyboard::Current()) DrawKeyboardPanel(c, *keyboard);
}

}  // namespace engine
