#pragma once
// A swinging door leaf. At start it works out once where its hinge is (or turns about its
// own origin when that is already on the hinge line) and afterwards swings between its
// closed and open orientation, one eased swing per request. Whoever asks (the probe's door
// button, the enemies' door volume, the elevator, the door interactor) starts `Move` on its
// own component and tests `RotationPending` first: that flag is the only guard against two
// swings at once, and the swing's first step sets it.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "game/doors/DoorAudioSourceScript.h"

class DoorRotationLite : public engine::Component {
public:
    enum class SideOfRotation : std::int32_t { Left = 0, Right = 1 };
    enum class PositionOfHinge : std::int32_t { Left = 0, Right = 1 };
    enum class ScaleOfDoor : std::int32_t { WorldUnits = 0, Other = 1 };
    enum class PositionOfPivot : std::int32_t { Centered = 0, CorrectlyPositioned = 1 };

    bool DoorOpenCloseCheck = true;  // the next button press plays the open sound
    float InitialAngle = 0;
    float RotationAngle = 90;
    SideOfRotation RotationSide = SideOfRotation::Left;
    float Speed = 3;  // one swing lasts 1 / Speed seconds
    int TimesMoveable = 0;  // 0: without limit
    PositionOfHinge HingePosition = PositionOfHinge::Left;
    ScaleOfDoor DoorScale = ScaleOfDoor::WorldUnits;
    PositionOfPivot PivotPosition = PositionOfPivot::Centered;
    int State = 0;  // the end swings go to: 0 FinalRot, 1 InitialRot
    bool RotationPending = false;
    bool VisualizeHinge = false;
    engine::Color HingeColor{1, 0.9215686f, 0.0156863f, 1};

    // A new swing of this door, to be started on the requester's own component.
    engine::Routine Move();
    // A new sound sequence: the open or the close sound, alternating with every call.
    engine::Routine DoorOpenCloseFunction();

    engine::GameObject* Hinge() const { return hinge.Get(); }
    const engine::Quat& GetInitialRot() const { return InitialRot; }
    const engine::Quat& GetFinalRot() const { return FinalRot; }
    const engine::Quat& GetRotationOffset() const { return RotationOffset; }
    int GetTimesRotated() const { return TimesRotated; }

    void Start() override;

    static void Reflect(engine::TypeBuilder<DoorRotationLite>& t);

private:
    engine::Ref<DoorAudioSourceScript> DoorSound;
    engine::Ref<engine::GameObject> hinge;
    engine::Quat FinalRot{1, 0, 0, 0};
    engine::Quat InitialRot{1, 0, 0, 0};
    engine::Quat RotationOffset{1, 0, 0, 0};
    int TimesRotated = 0;
};

template <>
struct engine::EnumNames<DoorRotationLite::SideOfRotation> {
    static constexpr std::pair<const char*, DoorRotationLite::SideOfRotation> values[] = {
        {"Left", DoorRotationLite::SideOfRotation::Left}, {"Right", DoorRotationLite::SideOfRotation::Right}};
};
template <>
struct engine::EnumNames<DoorRotationLite::PositionOfHinge> {
    static constexpr std::pair<const char*, DoorRotationLite::PositionOfHinge> values[] = {
        {"Left", DoorRotationLite::PositionOfHinge::Left}, {"Right", DoorRotationLite::PositionOfHinge::Right}};
};
template <>
struct engine::EnumNames<DoorRotationLite::ScaleOfDoor> {
    static constexpr std::pair<const char*, DoorRotationLite::ScaleOfDoor> values[] = {
        {"WorldUnits", DoorRotationLite::ScaleOfDoor::WorldUnits}, {"Other", DoorRotationLite::ScaleOfDoor::Other}};
};
template <>
struct engine::EnumNames<DoorRotationLite::PositionOfPivot> {
    static constexpr std::pair<const char*, DoorRotationLite::PositionOfPivot> values[] = {
        {"Centered", DoorRotationLite::PositionOfPivot::Centered},
        {"CorrectlyPositioned", DoorRotationLite::PositionOfPivot::CorrectlyPositioned}};
};

inline void DoorRotationLite::Reflect(engine::TypeBuilder<DoorRotationLite>& t) {
    t.Field("DoorOpenCloseCheck", &DoorRotationLite::DoorOpenCloseCheck)
        .Field("InitialAngle", &DoorRotationLite::InitialAngle)
        .Field("RotationAngle", &DoorRotationLite::RotationAngle)
        .Field("RotationSide", &DoorRotationLite::RotationSide)
        .Field("Speed", &DoorRotationLite::Speed)
        .Field("TimesMoveable", &DoorRotationLite::TimesMoveable)
        .Field("HingePosition", &DoorRotationLite::HingePosition)
        .Field("DoorScale", &DoorRotationLite::DoorScale)
        .Field("PivotPosition", &DoorRotationLite::PivotPosition)
        .Field("State", &DoorRotationLite::State)
        .Field("RotationPending", &DoorRotationLite::RotationPending)
        .Field("VisualizeHinge", &DoorRotationLite::VisualizeHinge)
        .Field("HingeColor", &DoorRotationLite::HingeColor);
}
