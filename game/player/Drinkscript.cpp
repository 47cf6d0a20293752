/*
 * Switches the animator's "Drink" flag; a missing animator or sound is skipped without stopping
 * the other.
 */
#include "game/player/Drinkscript.h"

void Drinkscript::DrinkAnimationTrue() {
    if (engine::Animator* anim = DrinkAnim.Get()) anim->SetBool("Drink", true);
}

void Drinkscript::DrinkFunction() {
    if (engine::AudioSource* sound = DrinkSound.Get()) sound->Play();
    if (engine::Animator* anim = DrinkAnim.Get()) anim->SetBool("Drink", false);
}
