#pragma once
// Base of everything that lives in a scene (objects and components), and Ref<T>, the
// handle that components keep to each other across frames.
//
// A Ref turns null by itself once its target has been destroyed, so a component that
// kept a reference to an object someone else destroyed sees "no object" instead of
// freed memory. Raw pointers returned by the find functions are only good until the
// end of the current walk.
#include <cstdint>
#include <utility>

namespace engine {

class Object;

namespace detail {
// Shared between an object and the Refs to it; outlives the object while Refs exist.
// Single-threaded like the rest of the scene.
struct Life {
    Object* target;
    std::uint32_t refs;
};
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // False once destroyed (even before the memory is released at the end of the walk).
    bool IsAlive() const { return !destroyed_; }

    detail::Life* LifeBlock() const { return life_; }

protected:
    void MarkDestroyed() { destroyed_ = true; }

private:
    friend class World;
    detail::Life* life_;
    bool destroyed_ = false;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    Ref(const Ref& o) : life_(o.life_) { Retain(); }
    Ref(Ref&& o) noexcept : life_(std::exchange(o.life_, nullptr)) {}
    template <class U>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.Get())) {}
    ~Ref() { Release(); }

    Ref& operator=(const Ref& o) {
        if (this != &o) {
            Release();
            life_ = o.life_;
            Retain();
        }
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            Release();
            life_ = std::exchange(o.life_, nullptr);
        }
        return *this;
    }
    Ref& operator=(T* target) {
        Reset(target);
        return *this;
    }

    // The target, or nullptr when there is none or it has been destroyed.
    T* Get() const {
        if (!life_ || !life_->target || !life_->target->IsAlive()) return nullptr;
        return static_cast<T*>(life_->target);
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    void Reset(T* target) {
        Release();
        life_ = target ? target->LifeBlock() : nullptr;
        Retain();
    }
    void Retain() {
        if (life_) ++life_->refs;
    }
    void Release() {
        if (life_ && --life_->refs == 0 && !life_->target) delete life_;
        life_ = nullptr;
    }
    detail::Life* life_ = nullptr;
};

}  // namespace engine
