#pragma once
// A trigger volume on something that moves (an elevator's cabin): the characters inside it
// move with it. Every physics step it takes its object's motion since the last step and
// applies it to each rider (the object of a CharacterController that entered the volume),
// so a character standing on the floor stays on it, without lagging behind going up or
// dropping after it going down. Loose bodies need no carrying: the platform is a kinematic
// body, which pushes them up and which they follow down under gravity (moving them as well
// would throw them off). Put it after the component that moves the platform (a Tween on
// the cabin) so that both act in the same step.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"

#include <optional>
#include <vector>

namespace engine {

class Collider;

class Carrier : public Component {
public:
    // The objects moving with it now (for tests and tools).
    std::vector<GameObject*> Riders() const;

    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Carrier>&) {}

private:
    struct Rider {
        Ref<GameObject> object;
        int contacts = 0;  // its colliders inside the volume
    };
    GameObject* RiderOf(Collider& other) const;
    std::vector<Rider> riders_;
    std::optional<Mat4> last_;  // the volume's placement at the last step
};

}  // namespace engine
