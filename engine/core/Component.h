#pragma once
// Base of every component. The world calls the hooks in the order written down in
// docs/ARCHITECTURE.md: Awake and OnEnable when the object first becomes active, Start
// before its first frame, FixedUpdate every physics step, Update and LateUpdate every
// frame, trigger and collision hooks after the physics step, OnDisable and OnDestroy on
// the way out, OnApplicationQuit when the game ends.
#include "engine/core/Coroutine.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Transform;
class World;
struct TypeInfo;
class Collider;
struct Collision;
namespace SceneIO {
struct Builder;
}

using CoroutineId = std::uint64_t;

class Component : public Object {
public:
    ~Component() override;

    GameObject& GetGameObject() const { return *owner_; }
    Transform& GetTransform() const;
    World& GetWorld() const;
    // The time of this component's world (frame time, game time, the time scale).
    TimeState& Time() const;
    const std::string& Name() const;
    const std::string& Tag() const;
    bool CompareTag(std::string_view tag) const;

    // The registered type (fields and operations by name); nullptr for an unregistered type.
    const TypeInfo* Type() const { return type_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Timed sequences. The first step runs now; the routine ends with this object's
    // deactivation or destruction. Starting one on an inactive object is refused.
    CoroutineId StartCoroutine(Routine routine);
    void StopCoroutine(CoroutineId id);
    void StopAllCoroutines();

    // Calls after a delay, or repeatedly, in game time. The name identifies the call for
    // cancelling; the overloads without a function call the registered operation of that
    // name on this component.
    void Invoke(const std::string& name, float delay);
    void Invoke(const std::string& name, std::function<void()> call, float delay);
    void InvokeRepeating(const std::string& name, float delay, float rate);
    void InvokeRepeating(const std::string& name, std::function<void()> call, float delay, float rate);
    void CancelInvoke();
    void CancelInvoke(const std::string& name);
    bool IsInvoking() const;
    bool IsInvoking(const std::string& name) const;

    // Hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions of the three per-frame hooks note that the class has none, and that
    // walk drops the component from its list: most components have no such hook, and a house
    // holds thousands of them. (A hook of ours never calls these base versions.)
    virtual void FixedUpdate() { absentHooks_ |= kNoFixedUpdate; }
    virtual void Update() { absentHooks_ |= kNoUpdate; }
    virtual void LateUpdate() { absentHooks_ |= kNoLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(Collision& collision) {}

private:
    friend class World;
    friend class GameObject;
    friend struct SceneIO::Builder;
    GameObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable has run and OnDisable has not
    bool removed_ = false;        // its way-out hooks have run
    static constexpr std::uint8_t kNoFixedUpdate = 1, kNoUpdate = 2, kNoLateUpdate = 4;
    std::uint8_t absentHooks_ = 0;  // per-frame hooks the class turned out not to have
};

}  // namespace engine
