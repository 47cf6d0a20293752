/*
 * Turns a door between two orientations, either about its own origin or through a hinge object
 * placed at its edge. `Start` records the leaf's rotation and builds the hinge, so it has to run
 * before the first `Move`. `Move` spreads one swing over many frames and keeps its progress
 * between swings in State and RotationPending. The sound routine runs beside it and follows a flag
 * of its own.
 */
#include "game/doors/DoorRotationLite.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {
// q and -q are one orientation.
bool SameOrientation(const Quat& a, const Quat& b) { return std::abs(glm::dot(a, b)) > 0.999999f; }
// Ease in and out with flat ends.
float EaseInOut(float u) { return u * u * (3 - 2 * u); }
}  // namespace

void DoorRotationLite::Start() {
    DoorSound = GetComponent<DoorAudioSourceScript>();
    GetGameObject().SetTag("Door");
    Transform& leaf = GetTransform();
    RotationOffset = leaf.Rotation();
    if (DoorScale != ScaleOfDoor::WorldUnits || PivotPosition != PositionOfPivot::Centered) return;

    GameObject* made = GetWorld().CreateObject("hinge");
    hinge = made;
    constexpr float kPi = 3.1415927f;
    const float yaw = leaf.EulerAngles().y;
    const float c = std::cos(yaw * kPi / 180), s = std::sin(yaw * kPi / 180);
    const Vec3 p = leaf.Position();
    const Vec3 localAngles = leaf.LocalEulerAngles();
    const Vec3 scale = leaf.LocalScale();
    const float hx = scale.x * 0.5f, hz = scale.z * 0.5f;
    const bool wide = scale.x > scale.z;  // the longer side is the leaf's width
    const float sign = HingePosition == PositionOfHinge::Left ? 1.0f : -1.0f;
    // Half the width from the centre, along the leaf's own axis as turned by its yaw. A leaf 1
    // wide and 0.1 deep, hinged on the left, gets x - 0.5 at yaw 0 and z + 0.5 at yaw 90, where c
    // is 0 and s is 1.
    const Vec3 at = wide ? Vec3(p.x - sign * c * hx, p.y, p.z + sign * s * hx)
                         : Vec3(p.x + sign * s * hz, p.y, p.z + sign * c * hz);
    made->GetTransform().SetPosition(at);
    // The hinge must already stand at the edge when it takes the leaf, and turn only afterwards,
    // so that it carries the leaf round with it.
    leaf.SetParent(&made->GetTransform(), true);
    made->GetTransform().SetLocalEulerAngles({localAngles.x, -InitialAngle, localAngles.z});

    if (VisualizeHinge) {
        GameObject* cube = GetWorld().CreateObject("HingeMarker");
        cube->GetTransform().SetPosition(at);
        cube->GetTransform().SetLocalScale({0.25f, 0.25f, 0.25f});
        auto* shape = cube->AddComponent<MeshRenderer>();
        shape->mesh = PrimitiveType::Cube;
        shape->material.color = HingeColor;
    }
}

Routine DoorRotationLite::Move() {
    // The requester owns the swing; a door destroyed under it ends the swing.
    Ref<DoorRotationLite> self(this);
    RotationPending = true;
    float elapsed = 0;
    Ref<GameObject> turned(&GetGameObject());
    InitialRot = Math::AngleAxis(-InitialAngle, Math::Up);
    // With InitialAngle 10 and RotationAngle 90 the open end lies at -100 degrees for Left and 80
    // for Right.
    FinalRot = Math::AngleAxis(RotationSide == SideOfRotation::Left ? -InitialAngle - RotationAngle
                                                                     : RotationAngle - InitialAngle,
                               Math::Up);
    if (DoorScale == ScaleOfDoor::WorldUnits && PivotPosition == PositionOfPivot::Centered && hinge) {
        turned = hinge;
        RotationOffset = Quat(1, 0, 0, 0);
    }
    if (TimesMoveable != 0 && TimesRotated >= TimesMoveable) {
        RotationPending = false;
        co_return;
    }
    auto goal = [this](int k) { return (k != 0 ? InitialRot : FinalRot) * RotationOffset; };
    // A leaf already at State's end heads for the other. From closed with State 0 the first swing
    // goes to FinalRot; the second finds the leaf there, sets State to 1 and brings it back.
    if (SameOrientation(turned->GetTransform().Rotation(), goal(State))) State = State == 0 ? 1 : 0;
    const Quat target = goal(State);
    const float duration = 1 / Speed;
    while (elapsed <= duration) {
        elapsed += Time().deltaTime;
        const float u = std::clamp(elapsed / duration, 0.0f, 1.0f);
        Transform& t = turned->GetTransform();
        // Each step blends from the current rotation, and the clamp gives the last step a weight
        // of 1, which lands on the target. At Speed 3 and 0.1 s per frame, u runs 0.3, 0.6, 0.9,
        // 1.
        t.SetRotation(Math::Nlerp(t.Rotation(), target, EaseInOut(u)));
        co_await NextFrame();
        if (!self || !turned) co_return;
    }
    TimesRotated = TimesMoveable != 0 ? TimesRotated + 1 : 0;
    RotationPending = false;
}

// The flag alone picks the sound, not the leaf's orientation, and it flips even when there is no
// sound to play.
Routine DoorRotationLite::DoorOpenCloseFunction() {
    Ref<DoorRotationLite> self(this);
    DoorAudioSourceScript* sounds = DoorSound.Get();
    if (DoorOpenCloseCheck) {
        Log::Info("Trigger Door Open");
        if (sounds && sounds->DoorOpenSound) sounds->DoorOpenSound->Play();
        DoorOpenCloseCheck = false;
    } else {
        if (sounds && sounds->DoorCloseSound) sounds->DoorCloseSound->Play();
        Log::Info("Trigger Door Close");
        DoorOpenCloseCheck = true;
    }
    co_await NextFrame();
}
