#include "game/menus/DropDownScript.h"

#include "game/menus/GameModes.h"

DropDownScript::DropDownScript() : names(menus::ModeNames()) {}

void DropDownScript::Start() {
    engine::Dropdown* list = dropDown.Get();
    if (!list) return;
    list->options = names;  // replaced, not appended: a scene written by a running game lists them already
    list->UpdateCaption();
}

void DropDownScript::Dropdown_IndexChanged(int index) {
    if (index < 0 || index >= static_cast<int>(names.size())) return;
    if (engine::Text* text = SelectName.Get()) text->text = names[static_cast<std::size_t>(index)];
}
