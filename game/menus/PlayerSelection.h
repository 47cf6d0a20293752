#pragma once
// A carousel of characters with their Speed, Handling and Acceleration bars; a character
// can be played once the record's Level reaches its LevelRequired. Play writes the choice
// into the session and loads the next scene in the background behind the loading screen.
#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "game/core/LevelRecords.h"

#include <memory>
#include <string>
#include <vector>

struct Selection_Elements {
    engine::Ref<engine::GameObject> LoadingScreen;
    engine::Ref<engine::Slider> FillBar;
    engine::Ref<engine::Image> Speed_Bar;  // filled 0 to 1
    engine::Ref<engine::Image> Handling_Bar;
    engine::Ref<engine::Image> Acceleration_Bar;
    engine::Ref<engine::Text> InfoText;
    engine::Ref<engine::Button> PlayBtn;
    engine::Ref<engine::GameObject> NextBtn;
    engine::Ref<engine::GameObject> PrevBtn;

    static void Reflect(engine::Fields<Selection_Elements>& f) {
        f.Field("LoadingScreen", &Selection_Elements::LoadingScreen)
            .Field("FillBar", &Selection_Elements::FillBar)
            .Field("Speed_Bar", &Selection_Elements::Speed_Bar)
            .Field("Handling_Bar", &Selection_Elements::Handling_Bar)
            .Field("Acceleration_Bar", &Selection_Elements::Acceleration_Bar)
            .Field("InfoText", &Selection_Elements::InfoText)
            .Field("PlayBtn", &Selection_Elements::PlayBtn)
            .Field("NextBtn", &Selection_Elements::NextBtn)
            .Field("PrevBtn", &Selection_Elements::PrevBtn);
    }
};

struct PlayerAttributes {
    std::string Name;
    std::string Info;  // shown while the character is locked
    engine::Ref<engine::GameObject> PlayerObject;
    int Speed = 0;  // 0 to 100, each
    int Handling = 0;
    int Acceleration = 0;
    bool Locked = false;  // worked out when the character is shown
    int LevelRequired = 1;

    static void Reflect(engine::Fields<PlayerAttributes>& f) {
        f.Field("Name", &PlayerAttributes::Name)
            .Field("Info", &PlayerAttributes::Info)
            .Field("PlayerObject", &PlayerAttributes::PlayerObject)
            .Field("Speed", &PlayerAttributes::Speed)
            .Field("Handling", &PlayerAttributes::Handling)
            .Field("Acceleration", &PlayerAttributes::Acceleration)
            .Field("Locked", &PlayerAttributes::Locked)
            .Field("LevelRequired", &PlayerAttributes::LevelRequired);
    }
};

class PlayerSelection : public engine::Component {
public:
    Scenes PreviousScene = Scenes::LevelSelection;
    Scenes NextScene = Scenes::GamePlay;
    Selection_Elements Selection_UI;
    std::vector<PlayerAttributes> Players;

    void Start() override;
    void Update() override;

    void Previous();
    void Next();
    void PlayLevel();
    void BackBtn();
    void GetPlayerInfo();
    void LevelStart();

    // Index of the character on show.
    int Current() const { return current; }

    static void Reflect(engine::TypeBuilder<PlayerSelection>& t);

private:
    int current = 0;
    std::shared_ptr<engine::AsyncOperation> async;
};
