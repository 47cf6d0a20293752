/*
 * Switches the slot animator's "CardMove" boolean on and off, sounding the reader on the way off;
 * empty references are skipped.
 */
#include "game/interaction/OrignalCardScript.h"

void OrignalCardScript::CardAnimFunctionTrue() {
    if (engine::Animator* a = CardAnim.Get()) a->SetBool("CardMove", true);
}

void OrignalCardScript::CardAnimFunctionFalse() {
    if (engine::AudioSource* s = CardAudioSource.Get()) s->Play();
    if (engine::Animator* a = CardAnim.Get()) a->SetBool("CardMove", false);
}
