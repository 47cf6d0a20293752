#pragma once
// The password panel of the main door's keypad. Tapping its field opens the text-entry
// panel; what the player confirms there is compared with the password in force, one entry
// of `Password` drawn at each scene start. On a PC the keys work as expected: the field is
// open as soon as the panel shows (the mouse is let go for the panel's buttons), typing goes
// into it, Enter confirms and submits at once, and Escape closes the field and the panel.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/TouchScreenKeyboard.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class InputFieldScript : public engine::Component {
public:
    static constexpr const char* WrongPassword = "Wrong Password...";

    engine::Ref<engine::AudioSource> Audio;  // played when the password is right
    std::vector<std::string> Password;       // the possible passwords
    engine::Ref<engine::Text> txt;           // the panel's feedback line
    engine::Ref<engine::Text> Entered;       // shows what was typed (may be unset)

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The field was tapped.
    void OpenKeyBoard();
    // The confirm button.
    void compareStringFunction();
    // The close button (and Escape): hides the panel, closing an open field with it.
    void ClosePanel();

    // The password in force this scene start (empty when the list is); drawn at the first
    // of Start and this call.
    std::string PasswordInForce();
    int Value() const { return value; }

    static void Reflect(engine::TypeBuilder<InputFieldScript>& t);

private:
    void Draw();

    bool drawn_ = false;
    bool lookWantedBefore_ = false;
    std::shared_ptr<engine::TouchScreenKeyboard> KeyboardInput;
    std::optional<std::string> tempString;  // none before the first confirmed entry
    int value = 0;
};
