/*
 * Fills the bar by frame time and, on the update after it is full, shows the button.
 */
#include "game/car/FuelFillBarScript.h"

void FuelFillBarScript::Update() {
    engine::Image* bar = BarImage.Get();
    if (!bar) return;
    if (bar->FillAmount() < 1) bar->SetFillAmount(bar->FillAmount() + Time().deltaTime * FillPerSecond);
    else if (engine::GameObject* button = FillButton.Get()) button->SetActive(true);
}
