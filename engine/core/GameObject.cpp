/*
 * Creates scene objects and attaches components to them, reporting each attachment and each change
 * of the active flag to the world. Both ways of adding a component end in Attach; the one by name
 * gets its factory from the type registry.
 */
#include "engine/core/GameObject.h"

#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/scene/Reflect.h"

namespace engine {

const TypeInfo* FindTypeInfo(const std::type_info& type) { return Registry::Get().Find(type); }

GameObject::GameObject(World& world, std::uint32_t id, std::string name)
    : world_(world), id_(id), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_.OnActiveChanged(*this);
}

Component* GameObject::Attach(std::unique_ptr<Component> c, const TypeInfo* type) {
    // Owner and type are set before the world is told, since the component's own methods reach
    // everything through them.
    c->owner_ = this;
    c->type_ = type;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    world_.OnAttached(*raw);
    return raw;
}

Component* GameObject::AddComponent(std::string_view typeName) {
    const TypeInfo* type = Registry::Get().Find(typeName);
    // A registered type without a create function is refused just like an unknown one.
    if (!type || !type->create) {
        Log::Error("Unknown component type '{}' (object '{}')", typeName, name_);
        return nullptr;
    }
    return Attach(type->create(), type);
}

Component* GameObject::GetComponent(std::string_view typeName) const {
    for (auto& c : components_)
        if (c->IsAlive() && c->Type() && c->Type()->name == typeName) return c.get();
    return nullptr;
}

}  // namespace engine
