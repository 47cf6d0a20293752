#pragma once
// Small helpers of the interaction controller's files: scene references are expected to be
// set, and one that is not is passed by rather than followed.
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphics.h"

#include <string>
#include <string_view>

namespace probe_ui {

inline void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

inline void Write(const engine::Ref<engine::Text>& text, std::string words) {
    if (engine::Text* t = text.Get()) t->text = std::move(words);
}

inline void SetBool(const engine::Ref<engine::Animator>& animator, std::string_view name, bool value) {
    if (engine::Animator* a = animator.Get()) a->SetBool(name, value);
}

inline void Play(const engine::Ref<engine::AudioSource>& source) {
    if (engine::AudioSource* s = source.Get()) s->Play();
}

inline void Stop(const engine::Ref<engine::AudioSource>& source) {
    if (engine::AudioSource* s = source.Get()) s->Stop();
}

}  // namespace probe_ui
