#pragma once
// The first scene of the game: loads the save record and opens the next scene (the main
// menu) after WaitTime seconds of game time.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "game/core/LevelRecords.h"

class SplashScreen : public engine::Component {
public:
    Scenes NextScene = Scenes::MainMenu;
    float WaitTime = 3;  // seconds of game time, 0 to 60

    void Start() override;

    static void Reflect(engine::TypeBuilder<SplashScreen>& t) {
        t.Field("NextScene", &SplashScreen::NextScene).Field("WaitTime", &SplashScreen::WaitTime);
    }

private:
    engine::Routine OpenNextScene();
};
