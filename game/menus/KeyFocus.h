#pragma once
// Keys for a screen's buttons: the arrow keys move a highlight over them (in reading order,
// `Columns` to a row) and Enter presses the highlighted one. The press goes through a
// ButtonShortcut on that button only, so keys obey what the pointer obeys: nothing happens
// while a panel covers the button. Buttons hidden or not interactable are stepped over.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Controls.h"

#include <vector>

class KeyFocus : public engine::Component {
public:
    std::vector<engine::Ref<engine::Button>> Buttons;
    int Columns = 1;  // 1 to 8

    void Start() override;
    void Update() override;

    // The button Enter would press, or nullptr when none can be pressed.
    engine::Button* Focused() const;

    static void Reflect(engine::TypeBuilder<KeyFocus>& t) {
        t.Field("Buttons", &KeyFocus::Buttons).Field("Columns", &KeyFocus::Columns);
    }

private:
    bool Usable(int index) const;
    void Step(int step);
    void Show();

    int focused = -1;
    bool highlighted = false;  // shown once a key moved the focus: a pointer player never sees it
    std::vector<engine::Color> normals;
};
