/*
 * Keeps each transform's local position, rotation and scale as the source of truth and derives the
 * world placement from them on demand. Setters change the local values and call MarkMoved, which
 * flags the whole branch below; Placement recomputes a flagged transform when it is next read,
 * after bringing its parent up to date. World-space setters first convert their argument into the
 * parent's space.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

void Transform::SetLocalRotation(const Quat& r) {
    // A rotation of unit length to float precision is kept as it is: normalising it again
    // moves its last bits, so a rotation written by a dump would not read back the same.
    const float lengthSquared = glm::dot(r, r);
    localRotation_ = std::abs(lengthSquared - 1.0f) <= 1e-6f ? r : glm::normalize(r);
    MarkMoved();
}

namespace {
// One counter serves all transforms, so no two placements share a stamp. It starts at 1, leaving 0
// to mean that no version has been given yet.
std::uint64_t NextVersion() {
    static std::uint64_t stamps = 0;
    return ++stamps;
}
}  // namespace

void Transform::MarkMoved() {
    // Stopping here relies on a rule: below a flagged transform everything is flagged too.
    // Placement keeps it by refreshing the parent before it clears a child's flag. Code that
    // clears the flag otherwise would leave children with stale matrices.
    if (placed_.moved) return;
    placed_.moved = true;
    placed_.version = NextVersion();
    for (Transform* child : children_) child->MarkMoved();
}

const Transform::Placed& Transform::Placement() const {
    if (!placed_.moved) return placed_;
    Mat4 local = glm::mat4_cast(localRotation_);
    // Scaling the rotation's columns gives rotation times scale, so points are scaled first, then
    // rotated, then moved.
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = Vec4(localPosition_, 1);
    if (parent_) {
        const Placed& above = parent_->Placement();
        placed_.matrix = above.matrix * local;
        placed_.rotation = above.rotation * localRotation_;
        // Multiplied per axis: a parent scale of (2, 1, 1) and a local one of (3, 1, 1) give (6,
        // 1, 1). Shear from a rotated child under uneven scale shows only in the matrix.
        placed_.scale = above.scale * localScale_;
    } else {
        placed_.matrix = local;
        placed_.rotation = localRotation_;
        placed_.scale = localScale_;
    }
    // A fresh transform has never been marked: give it its first version here.
    if (placed_.version == 0) placed_.version = NextVersion();
    placed_.moved = false;
    return placed_;
}

void Transform::SetPosition(const Vec3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkMoved();
}

void Transform::SetRotation(const Quat& r) {
    // The world rotation is the parent's times the local one, so the parent's inverse goes on the
    // left.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->Rotation()) * r : r);
    MarkMoved();
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& r) {
    SetPosition(p);
    SetRotation(r);
}

Mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(Placement().matrix * Vec4(p, 1)); }

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    // Undoes the placements from the root down, then this one's move, rotation and scale in that
    // order. For a root at x = 1 with scale 2 and no rotation, x = 5 becomes (5 - 1) / 2 = 2.
    Vec3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
    Vec3 unrotated = glm::inverse(localRotation_) * (inParent - localPosition_);
    // An axis scaled to almost nothing cannot be undone; it gives 0 instead of an infinite value.
    auto safe = [](float s) { return std::abs(s) < Math::Epsilon ? 0.0f : 1.0f / s; };
    return unrotated * Vec3(safe(localScale_.x), safe(localScale_.y), safe(localScale_.z));
}

void Transform::Translate(const Vec3& delta, Space relativeTo) {
    SetPosition(Position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vec3& eulerDegrees, Space relativeTo) {
    Quat q = Math::Euler(eulerDegrees);
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * q);
    else SetRotation(q * Rotation());
}

void Transform::Rotate(const Vec3& axis, float degrees, Space relativeTo) {
    Quat q = Math::AngleAxis(degrees, axis);
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * q);
    else SetRotation(q * Rotation());
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& up) {
    Vec3 dir = worldPoint - Position();
    // A point at the transform's own position gives no direction, so the rotation stays.
    if (glm::dot(dir, dir) < Math::Epsilon) return;
    SetRotation(Math::LookRotation(dir, up));
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    MarkMoved();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // A loop in the hierarchy would keep Root and IsChildOf from ever ending.
    if (parent && (parent == this || parent->IsChildOf(*this))) {
        Log::Error("Cannot parent '{}' under its own child '{}'", owner_.Name(), parent->owner_.Name());
        return;
    }
    // Read before detaching, since the world values depend on the old parent.
    Vec3 pos = Position();
    Quat rot = Rotation();
    Vec3 scale = LossyScale();
    DetachFromParent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        Vec3 ps = parent_ ? parent_->LossyScale() : Vec3(1);
        // A world scale of 6 under a parent scale of 2 becomes a local 3. Under a parent scale
        // near 0 the world value is kept as the local one.
        auto div = [](float a, float b) { return std::abs(b) < Math::Epsilon ? a : a / b; };
        localScale_ = Vec3(div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z));
    }
    // Needed when worldPositionStays is false and there was no old parent: nothing above has
    // flagged the branch then.
    MarkMoved();
    // The new parent may be active where the old one was not, or the reverse.
    owner_.GetWorld().OnActiveChanged(owner_);
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        // Takes the first living child of that name and never goes back to try a namesake, so
        // "Arm/Hand" fails if only the second "Arm" has a "Hand".
        for (Transform* c : at->children_)
            if (c->owner_.IsAlive() && c->owner_.Name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // An empty path finds nothing, not the transform itself.
    return at == this ? nullptr : const_cast<Transform*>(at);
}

bool Transform::IsChildOf(const Transform& other) const {
    // The walk starts at this transform, so it counts as its own child; SetParent relies on the
    // rest of the walk to refuse loops.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

}  // namespace engine
