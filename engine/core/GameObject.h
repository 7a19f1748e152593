#pragma once
// A named scene object with a transform and components. Objects are created in the
// current world's active scene and freed at the end of the frame of their Destroy.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class World;

class GameObject final : public Object {
public:
    // Creates an object in the current world (active, under `parent` when given).
    static GameObject* Create(std::string name, Transform* parent = nullptr, bool active = true);
    // Asks for destruction of an object (and its children) at the end of the frame.
    static void Destroy(GameObject* object);
    // Asks for destruction of one component at the end of the frame.
    static void Destroy(Component* component);
    // First object in the loaded scenes that is active and has this name.
    static GameObject* Find(const std::string& name);
    // Also finds an inactive object (as a scene reference would).
    static GameObject* FindIncludingInactive(const std::string& name);

    GameObject(World& world, std::string name);
    ~GameObject() override;

    Transform* transform() { return &transform_; }
    const Transform* transform() const { return &transform_; }
    World& world() const { return world_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        AttachComponent(std::move(owned));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    bool activeSelf() const { return activeSelf_; }
    // Kept up to date as this object or any parent changes its active flag or parent,
    // so the per-frame checks of every component read one flag.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool isDestroying() const { return destroying_; }

    // Keeps this object (a root) alive across scene loads.
    void SetPersistent();
    bool isPersistent() const;
    const std::string& sceneName() const { return sceneName_; }

private:
    friend class World;
    friend class Transform;
    void AttachComponent(std::unique_ptr<Component> component);
    // Runs Awake/OnEnable or OnDisable on this subtree after an activity change.
    void PropagateActivity(bool nowActive);
    // Recomputes activeInHierarchy from the parent, and down the subtree where it changes.
    void RefreshActiveInHierarchy();

    World& world_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::string sceneName_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    bool persistent_ = false;
    int slot_ = -1;  // index in the world's object list
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children())
        if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

}  // namespace engine
