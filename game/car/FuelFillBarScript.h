#pragma once
// The fuel-filling panel's bar: while the panel shows, the bar fills over two seconds; once
// full, the button that completes the filling shows. The bar is never emptied again, so a
// panel opened a second time offers the button at once.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Graphics.h"

class FuelFillBarScript : public engine::Component {
public:
    static constexpr float FillPerSecond = 0.5f;

    engine::Ref<engine::Image> BarImage;
    engine::Ref<engine::GameObject> FillButton;

    void Update() override;

    static void Reflect(engine::TypeBuilder<FuelFillBarScript>& t) {
        t.Field("BarImage", &FuelFillBarScript::BarImage).Field("FillButton", &FuelFillBarScript::FillButton);
    }
};
