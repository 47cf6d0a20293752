#pragma once
// The opening film's director. Its operations are hooks that the director's own clip calls
// at the moments the shots change; the fixed delays between them are its timed sequences.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"

class AnimationScript : public engine::Component {
public:
    engine::Ref<engine::GameObject> Character;        // shot 1
    engine::Ref<engine::GameObject> SecondCharacter;  // shot 2
    engine::Ref<engine::GameObject> ThirdCharacter;   // shot 3
    engine::Ref<engine::GameObject> SecondCamera;
    engine::Ref<engine::GameObject> ThirdCamera;
    engine::Ref<engine::GameObject> FirstFadeEnd;     // the fade at the end of shot 1
    engine::Ref<engine::GameObject> SecondFadePanel;
    engine::Ref<engine::GameObject> ThirdFadePanel;   // between shots 2 and 3
    engine::Ref<engine::GameObject> FourthFadePanel;
    engine::Ref<engine::GameObject> FifthFadePanel;   // the closing fade
    engine::Ref<engine::AudioSource> audioSound;      // the closing sound

    // Hooks.
    void CharacterRotateFunction();
    void SecondFadeFunction();
    void ThirdFadeFunction();
    void FourthFadeFunction();
    void FifthFadeFunction();
    void DoorAttachFunction();

    // A half turn of the shot-1 character, 6 degrees a frame for 30 frames whatever the
    // frame rate, then his step back and, a second later, the fade.
    engine::Routine CharacterRotateTimeDelay();
    engine::Routine FirstFadeTimeDelay();
    engine::Routine ThirdFadeTimeDelay();

    static void Reflect(engine::TypeBuilder<AnimationScript>& t);
};
