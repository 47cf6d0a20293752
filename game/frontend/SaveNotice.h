#pragma once
// Tells the player, once per run, that progress cannot be saved and why: when a save
// fails (SaveLoad::LastFailure) the notice is shown with the reason for `ShowSeconds` of
// real time, paused game or not. The game keeps trying at every save; a later failure in
// the same run is only logged.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Graphics.h"

class SaveNotice : public engine::Component {
public:
    engine::Ref<engine::GameObject> Notice;  // the banner, hidden until needed
    engine::Ref<engine::Text> NoticeText;    // its text
    float ShowSeconds = 8;                   // seconds of real time on screen, > 0

    // Shown in this process already (scene reloads do not show it again).
    static inline bool ShownThisRun = false;

    void Update() override;

    static void Reflect(engine::TypeBuilder<SaveNotice>& t) {
        t.Field("Notice", &SaveNotice::Notice)
            .Field("NoticeText", &SaveNotice::NoticeText)
            .Field("ShowSeconds", &SaveNotice::ShowSeconds);
    }

private:
    double hideAt_ = -1;  // real time at which the shown notice goes; -1 while not shown
};
