#pragma once
// What a UI element shows: a line of text or an image.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"

#include <string>

namespace engine {

class Text : public Component {
public:
    std::string text;
    Color color = Color::White();
    int fontSize = 32;
    std::string alignment = "center";

    static void Reflect(TypeBuilder<Text>& t) {
        t.Field("text", &Text::text)
            .Field("color", &Text::color)
            .Field("fontSize", &Text::fontSize)
            .Field("alignment", &Text::alignment);
    }
};

class Image : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;  // whether a touch or click on it hits it
    std::string sprite;

    // How much of the image shows (progress bars), 0..1.
    float FillAmount() const { return Math::Clamp01(fillAmount_); }
    void SetFillAmount(float amount) { fillAmount_ = Math::Clamp01(amount); }

    static void Reflect(TypeBuilder<Image>& t) {
        t.Field("color", &Image::color)
            .Field("fillAmount", &Image::fillAmount_)
            .Field("raycastTarget", &Image::raycastTarget)
            .Field("sprite", &Image::sprite);
        t.Operation("SetFillAmount", &Image::SetFillAmount);
    }

private:
    float fillAmount_ = 1;  // a scene file may hold any number; reads are clamped
};

}  // namespace engine
