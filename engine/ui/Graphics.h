#pragma once
// What a UI element shows: a line of text or an image.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"

#include <string>
#include <utility>

namespace engine {

// Text inside the element's rectangle, wrapped at its width. `text` may hold the
// rich-text tags <color=#RRGGBB>...</color> (or a colour name), <b> and <i>.
// `alignment` names the anchor: "UpperLeft", "MiddleCenter", "LowerRight"... or simply
// "left", "center", "right", "top", "bottom" (any case).
class Text : public Component {
public:
    std::string text;
    Color color = Color::White();
    int fontSize = 32;  // reference pixels, scaled with the canvas
    std::string alignment = "center";

    static void Reflect(TypeBuilder<Text>& t) {
        t.Field("text", &Text::text)
            .Field("color", &Text::color)
            .Field("fontSize", &Text::fontSize)
            .Field("alignment", &Text::alignment);
    }
};

// How a partly filled image shows its fill amount. Horizontal starts at the left (origin 0)
// or right (1); Vertical at the bottom (0) or top (1); Radial360 sweeps from the bottom (0),
// right (1), top (2) or left (3), clockwise unless fillClockwise is off.
enum class FillMethod { Horizontal, Vertical, Radial360 };

template <>
struct EnumNames<FillMethod> {
    static constexpr std::pair<const char*, FillMethod> values[] = {
        {"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical}, {"Radial360", FillMethod::Radial360}};
};

// A filled rectangle in its colour, or the picture named by `sprite` (assets/sprites/NAME.png)
// tinted by that colour.
class Image : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;  // whether a touch or click on it hits it
    std::string sprite;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;

    // How much of the image shows (progress bars), 0..1.
    float FillAmount() const { return Math::Clamp01(fillAmount_); }
    void SetFillAmount(float amount) { fillAmount_ = Math::Clamp01(amount); }

    static void Reflect(TypeBuilder<Image>& t) {
        t.Field("color", &Image::color)
            .Field("fillAmount", &Image::fillAmount_)
            .Field("raycastTarget", &Image::raycastTarget)
            .Field("sprite", &Image::sprite)
            .Field("fillMethod", &Image::fillMethod)
            .Field("fillOrigin", &Image::fillOrigin)
            .Field("fillClockwise", &Image::fillClockwise);
        t.Operation("SetFillAmount", &Image::SetFillAmount);
    }

private:
    float fillAmount_ = 1;  // a scene file may hold any number; reads are clamped
};

}  // namespace engine
