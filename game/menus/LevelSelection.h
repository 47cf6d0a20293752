#pragma once
// A grid of level buttons, opened by progress: levels 1 to the record's Level (never more
// than PlayableLevels) can be started while Locked is set, every playable one otherwise.
// A start writes the level into the session and loads the next scene in the background
// behind the loading screen and its progress bar.
#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Controls.h"
#include "game/core/LevelRecords.h"

#include <memory>
#include <vector>

class LevelSelection : public engine::Component {
public:
    Scenes PreviousScene = Scenes::MainMenu;
    Scenes NextScene = Scenes::PlayerSelection;
    bool Locked = true;
    int PlayableLevels = 6;
    engine::Ref<engine::GameObject> LoadingScreen;
    engine::Ref<engine::Slider> FillBar;
    std::vector<engine::Ref<engine::Button>> LevelButtons;  // button i starts level i + 1

    void Start() override;
    void Update() override;

    void PlayLevel(int level);
    void BackBtn();
    void LevelsInit();
    void LevelStart();

    static void Reflect(engine::TypeBuilder<LevelSelection>& t);

private:
    std::shared_ptr<engine::AsyncOperation> async;
};
