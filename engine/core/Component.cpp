/*
 * Forwards a component's requests to the object that owns it and to that object's world, which
 * keeps the routines and the timed calls. Almost every method goes through owner_, which
 * GameObject::Attach sets only after construction, so a component's constructor must not use them.
 * Calls by operation name are turned into functions first and then take the same way as those
 * given a function.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/scene/Reflect.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const { return owner_->GetTransform(); }
World& Component::GetWorld() const { return owner_->GetWorld(); }
TimeState& Component::Time() const { return owner_->GetWorld().GetTime(); }
const std::string& Component::Name() const { return owner_->Name(); }
const std::string& Component::Tag() const { return owner_->Tag(); }
bool Component::CompareTag(std::string_view tag) const { return owner_->CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
    // Only a real change reaches the world, so setting the same value twice causes no second
    // notice.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    GetWorld().OnEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const { return IsAlive() && enabled_ && owner_->ActiveInHierarchy(); }

CoroutineId Component::StartCoroutine(Routine routine) { return GetWorld().StartRoutine(*this, std::move(routine)); }
void Component::StopCoroutine(CoroutineId id) { GetWorld().StopRoutine(id); }
void Component::StopAllCoroutines() { GetWorld().StopRoutines(*this); }

void Component::Invoke(const std::string& name, float delay) { InvokeRepeating(name, delay, -1); }

void Component::Invoke(const std::string& name, std::function<void()> call, float delay) {
    GetWorld().AddInvoke(*this, name, std::move(call), delay, -1);
}

void Component::InvokeRepeating(const std::string& name, float delay, float rate) {
    // Checked when the call is scheduled, so a wrong name is reported at once and not after the
    // delay. type_ is null for an unregistered type, which has no operations to look up.
    if (!type_ || !type_->FindOperation(name)) {
        Log::Error("Invoke: '{}' has no operation '{}'", type_ ? type_->name : std::string("component"), name);
        return;
    }
    // The call holds a Ref, not a raw pointer: if the component is destroyed before the delay
    // ends, Get() returns null and nothing is called.
    Ref<Component> self(this);
    auto call = [self, name] {
        if (Component* c = self.Get()) c->Type()->Call(*c, name);
    };
    // A negative rate means a single call and skips the warning below. A rate of 0 goes on to the
    // other overload, which warns and changes it to -1.
    if (rate < 0) Invoke(name, std::move(call), delay);
    else InvokeRepeating(name, std::move(call), delay, rate);
}

void Component::InvokeRepeating(const std::string& name, std::function<void()> call, float delay, float rate) {
    if (rate <= 0) {
        // A repeat rate of zero would fire every frame forever; treat it as a single call.
        Log::Warning("InvokeRepeating '{}' with rate {} on '{}' runs once", name, rate, Name());
        rate = -1;
    }
    GetWorld().AddInvoke(*this, name, std::move(call), delay, rate);
}

void Component::CancelInvoke() { GetWorld().CancelInvokes(*this, nullptr); }
void Component::CancelInvoke(const std::string& name) { GetWorld().CancelInvokes(*this, &name); }
bool Component::IsInvoking() const { return GetWorld().HasInvoke(*this, nullptr); }
bool Component::IsInvoking(const std::string& name) const { return GetWorld().HasInvoke(*this, &name); }

}  // namespace engine
