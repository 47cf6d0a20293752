#pragma once
// The desktop's way out: a button bound to Quit ends the game after this frame, the way
// closing the window does (preferences are written at quit).
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

class QuitGame : public engine::Component {
public:
    void Quit();

    static void Reflect(engine::TypeBuilder<QuitGame>& t) { t.Operation("Quit", &QuitGame::Quit); }
};
