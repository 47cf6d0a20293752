/*
 * Enters the UI component classes in the shared type registry, each paired with a name string; no
 * UI object is created here.
 */
#include "engine/ui/UiTypes.h"

#include "engine/ui/ButtonShortcut.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"
#include "engine/ui/OnScreenButton.h"
#include "engine/ui/OnScreenStick.h"

namespace engine {

void RegisterUiTypes() {
    // Bound as a reference, since entries added to a copy would be lost with it when the function
    // returns.
    Registry& r = Registry::Get();
    r.Register<RectTransform>("RectTransform");
    r.Register<Canvas>("Canvas");
    r.Register<CanvasGroup>("CanvasGroup");
    r.Register<Text>("Text");
    r.Register<Image>("Image");
    r.Register<Button>("Button");
    r.Register<Slider>("Slider");
    r.Register<Dropdown>("Dropdown");
    r.Register<EventTrigger>("EventTrigger");
    r.Register<OnScreenStick>("OnScreenStick");
    r.Register<OnScreenButton>("OnScreenButton");
    r.Register<ButtonShortcut>("ButtonShortcut");
}

}  // namespace engine
