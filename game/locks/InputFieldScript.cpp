/*
 * Runs the keypad panel from showing to unlocking. Enabling the panel opens a text entry, Update
 * polls it each frame, and a confirmed entry is compared with the drawn password. A match hides
 * the panel, saves the unlock and has the interaction controller recheck the final door; a
 * cancelled entry just hides the panel.
 */
#include "game/locks/InputFieldScript.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Cursor.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/interaction/DetectObjectThroughRayCast.h"

void InputFieldScript::Start() {
    // Starting from a fresh record means that nothing left in memory from an earlier scene
    // survives except what loading puts back.
    SaveData::Instance = SaveData{};
    SaveLoad::LoadProgress();
    if (engine::Text* t = txt.Get()) t->text.clear();
    if (engine::Text* e = Entered.Get()) e->text.clear();
    Draw();
}

void InputFieldScript::Draw() {
    // Once per scene start: the note in the house may ask before the panel is first shown.
    if (drawn_) return;
    drawn_ = true;
    if (Password.empty()) {
        // Nothing can open the lock then; say so rather than draw from an empty range.
        engine::Log::Error("InputFieldScript on '{}' has no password", GetGameObject().Name());
        return;
    }
    // Only the index is kept: with three passwords it is 0, 1 or 2.
    value = engine::Random::Range(0, static_cast<int>(Password.size()));
}

// With an empty list value stays 0, and the bound check yields an empty string instead of
// indexing.
std::string InputFieldScript::PasswordInForce() {
    Draw();
    return value < static_cast<int>(Password.size()) ? Password[static_cast<std::size_t>(value)] : std::string{};
}

void InputFieldScript::OnEnable() {
    // Remembered so that OnDisable can put back the look setting found here rather than always
    // turning it on.
    lookWantedBefore_ = engine::Cursor::LookWanted();
    engine::Cursor::SetLookWanted(false);
    OpenKeyBoard();
}

void InputFieldScript::OnDisable() {
    if (KeyboardInput && KeyboardInput->Active()) KeyboardInput->Cancel();
    KeyboardInput = nullptr;
    engine::Cursor::SetLookWanted(lookWantedBefore_);
}

void InputFieldScript::OpenKeyBoard() { KeyboardInput = engine::TouchScreenKeyboard::Open(""); }

void InputFieldScript::Update() {
    if (engine::TouchScreenKeyboard::IsVisible() || !KeyboardInput) return;
    if (KeyboardInput->Done()) {
        tempString = KeyboardInput->Text();
        // Cleared before the comparison, so the next frame does not submit the same entry again.
        // After a wrong password Update stays idle until OpenKeyBoard runs again.
        KeyboardInput = nullptr;
        if (engine::Text* e = Entered.Get()) e->text = std::string(tempString->size(), '*');
        // Confirming the field (Enter, or the panel's OK) submits what was typed.
        compareStringFunction();
    } else if (KeyboardInput->WasCanceled()) {
        // Escape (or the field's close button): the player is done with the keypad.
        ClosePanel();
    }
}

void InputFieldScript::compareStringFunction() {
    // The empty-list test matters: without it a blank entry would equal the empty string that
    // PasswordInForce returns then.
    const bool right = tempString && !Password.empty() && *tempString == PasswordInForce();
    if (!right) {
        if (engine::Text* t = txt.Get()) t->text = WrongPassword;
        return;
    }
    if (engine::AudioSource* a = Audio.Get()) a->Play();
    GetGameObject().SetActive(false);
    // Must be set before FinalDoorCheck below, which reads this flag with the card and old-lock
    // flags.
    SaveData::Instance.PasswordLockUnlock = true;
    SaveLoad::SaveProgress();
    if (auto* controller = GetWorld().FindObjectOfType<DetectObjectThroughRayCast>()) controller->FinalDoorCheck();
}

void InputFieldScript::ClosePanel() { GetGameObject().SetActive(false); }

void InputFieldScript::Reflect(engine::TypeBuilder<InputFieldScript>& t) {
    using I = InputFieldScript;
    t.Field("Audio", &I::Audio).Field("Password", &I::Password).Field("txt", &I::txt).Field("Entered", &I::Entered);
    t.Operation("OpenKeyBoard", &I::OpenKeyBoard)
        .Operation("compareStringFunction", &I::compareStringFunction)
        .Operation("ClosePanel", &I::ClosePanel);
}
