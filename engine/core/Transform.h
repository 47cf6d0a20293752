#pragma once
// Position, rotation and scale of an object, relative to its parent. The place in the
// world is cached: a change marks the transform and everything under it as moved, and the
// world matrix is worked out again only when someone reads it.
#include "engine/math/Math.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

enum class Space { World, Self };

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return owner_; }

    const Vec3& LocalPosition() const { return localPosition_; }
    const Quat& LocalRotation() const { return localRotation_; }
    const Vec3& LocalScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p) {
        localPosition_ = p;
        MarkMoved();
    }
    void SetLocalRotation(const Quat& r);
    void SetLocalScale(const Vec3& s) {
        localScale_ = s;
        MarkMoved();
    }
    Vec3 LocalEulerAngles() const { return Math::EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(Math::Euler(e)); }

    Vec3 Position() const { return Vec3(Placement().matrix[3]); }
    Quat Rotation() const { return Placement().rotation; }
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& r);
    Vec3 EulerAngles() const { return Math::EulerAngles(Rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(Math::Euler(e)); }
    void SetPositionAndRotation(const Vec3& p, const Quat& r);
    Vec3 LossyScale() const { return Placement().scale; }

    Vec3 Forward() const { return Rotation() * Math::Forward; }
    Vec3 Right() const { return Rotation() * Math::Right; }
    Vec3 Up() const { return Rotation() * Math::Up; }

    const Mat4& LocalToWorldMatrix() const { return Placement().matrix; }
    Mat4 WorldToLocalMatrix() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return Rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(Rotation()) * d; }

    void Translate(const Vec3& delta, Space relativeTo = Space::Self);
    void Rotate(const Vec3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const Vec3& axis, float degrees, Space relativeTo = Space::Self);
    void LookAt(const Vec3& worldPoint, const Vec3& up = Math::Up);

    Transform* Parent() const { return parent_; }
    // Reparents; with worldPositionStays the object keeps its place in the world.
    // Refuses (with an error) to make an object its own ancestor.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& Root();
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    // A child by name, or a path of names ("Arm/Hand"); nullptr if none.
    Transform* Find(std::string_view path) const;
    // Changes whenever this transform's place in the world may have changed: its own
    // position, rotation, scale or parent, or any of those of a transform above it. Systems
    // that mirror transforms (physics) compare it to skip the ones that stayed put.
    std::uint64_t Version() const { return Placement().version; }

    bool IsChildOf(const Transform& other) const;
    int GetSiblingIndex() const;

private:
    friend class World;
    // The place in the world, as of the last read after a change.
    struct Placed {
        Mat4 matrix{1};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1, 1, 1};
        std::uint64_t version = 0;
        bool moved = true;  // the fields above are out of date; so is everything below
    };

    void DetachFromParent();
    // This transform's place in the world changed: it and everything under it take a new
    // version and work their matrices out again when next read. A transform already
    // marked has its whole subtree marked (a read refreshes parents before children), so
    // the walk stops there.
    void MarkMoved();
    const Placed& Placement() const;

    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    mutable Placed placed_;
};

}  // namespace engine
