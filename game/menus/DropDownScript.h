#pragma once
// A stand-alone mode chooser: fills its drop-down with the four modes at start and shows
// the chosen name. It changes nothing in the save record.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"

#include <string>
#include <vector>

class DropDownScript : public engine::Component {
public:
    engine::Ref<engine::Dropdown> dropDown;
    engine::Ref<engine::Text> SelectName;

    DropDownScript();
    void Start() override;
    // Bound to the drop-down's change of selection.
    void Dropdown_IndexChanged(int index);

    static void Reflect(engine::TypeBuilder<DropDownScript>& t) {
        t.Field("dropDown", &DropDownScript::dropDown).Field("SelectName", &DropDownScript::SelectName);
        t.Operation("Dropdown_IndexChanged", &DropDownScript::Dropdown_IndexChanged);
    }

private:
    std::vector<std::string> names;
};
