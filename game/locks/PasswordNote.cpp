/*
 * Each frame checks whether the probe's current door object is this note and close enough, and
 * updates the HUD line when that answer changes.
 */
#include "game/locks/PasswordNote.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "game/interaction/DetectObjectThroughRayCast.h"

std::string PasswordNote::Words() {
    InputFieldScript* panel = Panel.Get();
    const std::string password = panel ? panel->PasswordInForce() : std::string{};
    return "A note, scrawled in a hurry: \"The keypad... " + password + "\"";
}

void PasswordNote::Update() {
    DetectObjectThroughRayCast* probe = DetectObjectThroughRayCast::instance.Get();
    bool reading = false;
    if (probe && probe->Door() == &GetGameObject())
        reading = engine::Math::Distance(probe->GetTransform().Position(), GetTransform().Position()) <= ReadRange;
    // Writing only on a change leaves the shared line alone while the note is not being read.
    if (reading == showing_) return;
    showing_ = reading;
    if (engine::Text* t = NoteText.Get()) t->text = reading ? Words() : std::string{};
}
