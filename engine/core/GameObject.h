/*
 * Holds an object's own data and owns its components, with typed lookups on the object itself,
 * down its children and up its parents. Lookups go through the component list in the order of
 * attachment and skip components already marked destroyed, which can still be in the list. The
 * searches through the hierarchy follow the transforms, since the objects themselves keep no links
 * to each other.
 */
#pragma once
// An object of the scene: name, tag, layer, active flag, transform and components.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace SceneIO {
struct Builder;
}

class GameObject : public Object {
public:
    GameObject(World& world, std::uint32_t id, std::string name);
    ~GameObject() override;

    World& GetWorld() const { return world_; }
    // Unique within the world; scene files refer to objects by it.
    std::uint32_t Id() const { return id_; }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Kept when another scene loads (set on the root of its hierarchy).
    bool KeptAcrossLoads() const { return kept_; }

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    template <class T>
    T* AddComponent();
    // By registered type name; nullptr (with an error) for an unknown type.
    Component* AddComponent(std::string_view typeName);

    template <class T>
    T* GetComponent() const;
    Component* GetComponent(std::string_view typeName) const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // The raw list, which may still hold destroyed components; check IsAlive() when walking it.
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

private:
    friend class World;
    friend class Component;
    friend struct SceneIO::Builder;
    Component* Attach(std::unique_ptr<Component> c, const TypeInfo* type);

    // A reference, so an object stays in one world for its whole life.
    World& world_;
    std::uint32_t id_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set when the world first activates it
    bool kept_ = false;
    bool inBuild_ = false;
    // Declared before components_ and so destroyed after them: a component's destructor can still
    // reach the transform.
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Declared here and defined in the .cpp so that AddComponent<T> can use the registry without this
// header including it.
const TypeInfo* FindTypeInfo(const std::type_info& type);

template <class T>
T* GameObject::AddComponent() {
    // T need not be registered: FindTypeInfo's result is passed on as it is, and a null type only
    // rules out access by name.
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T*>(Attach(std::make_unique<T>(), FindTypeInfo(typeid(T))));
}

// Returns the first match. The dynamic_cast also finds base classes and interfaces that do not
// derive from Component, such as SolidGeometry, at the cost of one cast per component tried.
template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (c->IsAlive())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (c->IsAlive())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    // An inactive object ends the search for its whole branch, as nothing below it can be active
    // in the hierarchy.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    // The object itself comes first, then each child's whole branch in turn, so a deep match under
    // the first child wins over a direct match on the second.
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.Children())
        if (auto* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

// Same order and same treatment of inactive branches as GetComponentInChildren, but collects every
// match. Each level builds its own vector and copies it into its caller's, so keep the result
// instead of asking for it every frame.
template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : transform_.Children())
        for (T* t : child->GetGameObject().GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    // Starts with the object itself and does not look at active flags.
    for (const Transform* t = &transform_; t; t = t->Parent())
        if (auto* c = t->GetGameObject().GetComponent<T>()) return c;
    return nullptr;
}

// Defined here because it needs the complete GameObject, which Component.h only declares.
template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

}  // namespace engine
