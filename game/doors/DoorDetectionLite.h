#pragma once
// A self-contained door interactor for a first-person player object: the ray through the
// centre of the main camera's view finds a door within reach, a hint shows while one is,
// and holding the key swings it (no sound; the gameplay scene uses the probe instead).
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Template.h"

class DoorDetectionLite : public engine::Component {
public:
    engine::Template TextPrefab;
    engine::Ref<engine::GameObject> TextPrefabInstance;
    bool TextActive = false;
    engine::Template CrosshairPrefab;
    engine::Ref<engine::GameObject> CrosshairPrefabInstance;
    float Reach = 4;
    bool InReach = false;
    std::string Character = "e";
    engine::Color DebugRayColor{0, 0, 0, 0};

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<DoorDetectionLite>& t) {
        t.Field("TextPrefab", &DoorDetectionLite::TextPrefab)
            .Field("TextPrefabInstance", &DoorDetectionLite::TextPrefabInstance)
            .Field("TextActive", &DoorDetectionLite::TextActive)
            .Field("CrosshairPrefab", &DoorDetectionLite::CrosshairPrefab)
            .Field("CrosshairPrefabInstance", &DoorDetectionLite::CrosshairPrefabInstance)
            .Field("Reach", &DoorDetectionLite::Reach)
            .Field("InReach", &DoorDetectionLite::InReach)
            .Field("Character", &DoorDetectionLite::Character)
            .Field("DebugRayColor", &DoorDetectionLite::DebugRayColor);
    }
};
