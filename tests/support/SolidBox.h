#pragma once
// A solid box for navigation tests and benchmarks: its object's transform places, turns
// and scales it, `size` gives its extent (centred on the object). Colliders will play
// this part in real scenes.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/SolidGeometry.h"
#include "engine/core/Transform.h"
#include "engine/scene/Reflect.h"

#include <array>

namespace testing_support {

class SolidBox : public engine::Component, public engine::SolidGeometry {
public:
    engine::Vec3 size{1, 1, 1};
    bool walkable = true;

    void AppendWorldTriangles(std::vector<glm::vec3>& out) const override {
        const engine::Mat4 m = GetTransform().LocalToWorldMatrix();
        const engine::Vec3 h = size * 0.5f;
        std::array<engine::Vec3, 8> c;
        for (int i = 0; i < 8; ++i) {
            const engine::Vec3 local((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
            c[i] = engine::Vec3(m * glm::vec4(local, 1));
        }
        // Each face as a quad whose corners run counter-clockwise seen from outside.
        static constexpr int faces[6][4] = {
            {0, 4, 6, 2},  // -x
            {1, 3, 7, 5},  // +x
            {0, 1, 5, 4},  // -y
            {2, 6, 7, 3},  // +y
            {0, 2, 3, 1},  // -z
            {4, 5, 7, 6},  // +z
        };
        for (const auto& f : faces) {
            out.insert(out.end(), {c[f[0]], c[f[1]], c[f[2]]});
            out.insert(out.end(), {c[f[0]], c[f[2]], c[f[3]]});
        }
    }
    bool IsWalkableGeometry() const override { return walkable && IsActiveAndEnabled(); }

    static void Reflect(engine::TypeBuilder<SolidBox>& t) {
        t.Field("size", &SolidBox::size).Field("walkable", &SolidBox::walkable);
    }
};

}  // namespace testing_support
