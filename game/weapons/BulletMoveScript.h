#pragma once
// The pistol's bullet ("Bullet" template): every frame it closes in on the enemy the
// interaction controller last rested on, following it as it walks, and then rides along
// on it. The enemy's trigger volume meeting it (tag "Bullet") makes her stand still.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

class DetectObjectThroughRayCast;

class BulletMoveScript : public engine::Component {
public:
    float speed = 12;  // world units a second, 0 to 1000

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<BulletMoveScript>& t);

private:
    engine::Ref<DetectObjectThroughRayCast> probe_;
};
