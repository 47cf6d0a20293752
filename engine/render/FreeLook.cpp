/*
 * Turns and moves its object from the input axes each frame. Start takes yaw and pitch from the
 * transform; Update then accumulates them itself and overwrites the rotation while looking is
 * active.
 */
#include "engine/render/FreeLook.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Cursor.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"

#include <algorithm>

namespace engine {

void FreeLook::OnEnable() { Cursor::SetLookWanted(true); }
void FreeLook::OnDisable() { Cursor::SetLookWanted(false); }

void FreeLook::Start() {
    const Vec3 e = GetTransform().EulerAngles();
    yaw_ = e.y;
    // Maps an angle such as 350 to -10; otherwise the clamp in Update would snap it to 89.
    pitch_ = e.x > 180 ? e.x - 360 : e.x;
}

void FreeLook::Update() {
    Transform& t = GetTransform();
    if (Cursor::Locked() || Application::IsHeadless()) {
        yaw_ += Input::GetAxis("Mouse X") * lookSpeed;
        pitch_ = std::clamp(pitch_ - Input::GetAxis("Mouse Y") * lookSpeed, -89.f, 89.f);
        t.SetRotation(Math::Euler(pitch_, yaw_, 0));
    }
    Vec3 forward = t.Forward(), right = t.Right();
    if (!flying) {
        // Rescaled after dropping the height, so looking down does not slow walking.
        forward = Math::Normalized({forward.x, 0, forward.z});
        right = Math::Normalized({right.x, 0, right.z});
    }
    Vec3 move = forward * Input::GetAxis("Vertical") + right * Input::GetAxis("Horizontal");
    if (flying) {
        if (Input::GetKey(Key::Space)) move += Math::Up;
        if (Input::GetKey(Key::LeftControl)) move -= Math::Up;
    }
    // Forward plus right has length 1.41 and is cut to 1; shorter moves keep their partial speed.
    if (glm::length(move) > 1) move = glm::normalize(move);
    const float speed = moveSpeed * (Input::GetKey(Key::LeftShift) ? fastFactor : 1.f);
    t.SetPosition(t.Position() + move * speed * Time::DeltaTime());
}

}  // namespace engine
