#pragma once
// The enemy's sight: five times a second it looks for targets within `viewRadius` and
// inside the cone of `viewAngle`, each with a clear line to it through the obstacle layers
// (walls and closed doors block; an open doorway does not). The first sight raises the
// controller's chase; losing sight never ends it, only the chase's own give-up does.
// It sits on the enemy's eye (an object at head height on her, looking where she looks).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"

#include <cstdint>
#include <string>
#include <vector>

class EnemyScript;

class FieldOfView : public engine::Component {
public:
    static constexpr float kCheckEvery = 0.2f;  // seconds between looks

    engine::Ref<EnemyScript> enemyScript;
    float viewRadius = 0;  // metres, >= 0
    float viewAngle = 0;   // degrees, 0..360: the cone's full opening
    // Layers by name: what can be seen (the player's body), and what blocks sight.
    std::vector<std::string> targetMask;
    std::vector<std::string> obstacleMask;
    std::vector<engine::Ref<engine::GameObject>> visibleTargets;  // seen by the latest look

    void Start() override;

    // One look: fills visibleTargets and raises the chase for any target seen.
    void FindVisibleTargets();
    // The horizontal direction at a yaw in degrees; with `angleIsGlobal` false the eye's own
    // yaw is added first (for drawing the cone).
    engine::Vec3 DirFromAngle(float angleInDegrees, bool angleIsGlobal) const;

    static void Reflect(engine::TypeBuilder<FieldOfView>& t);

private:
    engine::Routine FindTargetsWithDelay(float delay);
    std::uint32_t Mask(const std::vector<std::string>& names, const char* field) const;

    std::uint32_t targets_ = 0, obstacles_ = 0;
};
