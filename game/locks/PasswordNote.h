#pragma once
// The note in the house that gives away the password in force: while the player's probe
// rests on it within reach, its words show on the HUD line `NoteText`.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Graphics.h"
#include "game/locks/InputFieldScript.h"

#include <string>

class PasswordNote : public engine::Component {
public:
    engine::Ref<InputFieldScript> Panel;  // the password panel whose password it shows
    engine::Ref<engine::Text> NoteText;
    float ReadRange = 2.0f;  // from the player's body to the note

    void Update() override;

    // What the note says.
    std::string Words();

    static void Reflect(engine::TypeBuilder<PasswordNote>& t) {
        t.Field("Panel", &PasswordNote::Panel)
            .Field("NoteText", &PasswordNote::NoteText)
            .Field("ReadRange", &PasswordNote::ReadRange);
    }

private:
    bool showing_ = false;
};
