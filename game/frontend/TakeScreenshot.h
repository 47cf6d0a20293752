#pragma once
// Developer aid: a free-flying capture rig. Moves its object with W/A/S/D (Shift to hurry
// forwards and back) and saves a numbered, supersampled screenshot when L is pressed.
// The number survives restarts under the "ScreenshotIndex" preference.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

#include <string>

class TakeScreenshot : public engine::Component {
public:
    bool controlable = false;
    float moveSpeed = 1;
    int resolution = 3;  // supersampling factor of the capture
    std::string imageName = "Screenshot_";
    std::string customPath = DefaultCapturePath();  // with a trailing separator
    bool resetIndex = false;

    // The developer's capture folder: Screenshots/ in the game's data folder.
    static std::string DefaultCapturePath();

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnApplicationQuit() override;

    int Index() const { return index; }

    static void Reflect(engine::TypeBuilder<TakeScreenshot>& t) {
        t.Field("controlable", &TakeScreenshot::controlable)
            .Field("moveSpeed", &TakeScreenshot::moveSpeed)
            .Field("resolution", &TakeScreenshot::resolution)
            .Field("imageName", &TakeScreenshot::imageName)
            .Field("customPath", &TakeScreenshot::customPath)
            .Field("resetIndex", &TakeScreenshot::resetIndex);
    }

private:
    int index = 1;
};
