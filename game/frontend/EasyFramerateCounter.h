#pragma once
// Developer aid: the frame rate, coloured by how good it is, in a text element,
// optionally after a description of the machine and the graphics quality. A key
// switches it off and on.
#include "engine/core/Component.h"
#include "engine/input/KeyCodec.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Graphics.h"

#include <string>

class EasyFramerateCounter : public engine::Component {
public:
    bool PcSpecs = true;
    bool QualitySpecs = true;
    bool visible = true;
    engine::Key keyCode = engine::Key::F1;
    engine::Ref<engine::Text> FramerateCounterText;

    // "<color=#37e801>" from 45 fps, "<color=#e80101>" below 25, "<color=#e8da01>" between.
    static const char* ColorTag(int fps);

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<EasyFramerateCounter>& t) {
        t.Field("PcSpecs", &EasyFramerateCounter::PcSpecs)
            .Field("QualitySpecs", &EasyFramerateCounter::QualitySpecs)
            .Field("visible", &EasyFramerateCounter::visible)
            .Field("keyCode", &EasyFramerateCounter::keyCode)
            .Field("FramerateCounterText", &EasyFramerateCounter::FramerateCounterText);
    }

private:
    void BuildDescriptions();
    void SetText(const std::string& text);

    float deltaTime = 0;  // smoothed frame time
    std::string pcSpecs;
    std::string qualitySettings;
};
