/*
 * Keeps an object's place in the active hierarchy and runs its components' hooks when that
 * changes. SetActive() first refreshes the cached `activeInHierarchy_` of the subtree, then
 * PropagateActivity() walks the same subtree and calls the hooks. Creation, lookup and destruction
 * are handed to the World.
 */
#include "engine/core/GameObject.h"

#include "engine/core/HookBoundary.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

namespace engine {

GameObject* GameObject::Create(std::string name, Transform* parent, bool active) {
    return World::Current().CreateObject(std::move(name), parent, active);
}

void GameObject::Destroy(GameObject* object) {
    if (object) object->world().RequestDestroy(object);
}

void GameObject::Destroy(Component* component) {
    if (component && component->gameObject()) component->gameObject()->world().RequestDestroy(component);
}

GameObject* GameObject::Find(const std::string& name) { return World::Current().FindByName(name, false); }

GameObject* GameObject::FindIncludingInactive(const std::string& name) {
    return World::Current().FindByName(name, true);
}

GameObject::GameObject(World& world, std::string name) : Object(std::move(name)), world_(world), transform_(this) {
    sceneName_ = world.scenes().activeScene();
}

GameObject::~GameObject() {
    transform_.SetParent(nullptr, false);
    // Children are freed before their parent; any left are orphaned, never dangling.
    while (!transform_.children().empty()) transform_.children().front()->SetParent(nullptr, false);
}

// Stops at the first object whose state does not change. With a switched-off child under a parent
// being activated, the child stays false and nothing below it is visited.
void GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = transform_.parent();
    const bool now = activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
    if (now == activeInHierarchy_) return;  // the children's parent reads the same: they are right
    activeInHierarchy_ = now;
    for (Transform* child : transform_.children()) child->gameObject()->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool parentActive = !transform_.parent() || transform_.parent()->gameObject()->activeInHierarchy();
    activeSelf_ = active;
    // Before any hook runs, so an OnEnable or OnDisable reads the subtree's new state.
    RefreshActiveInHierarchy();
    // Under an inactive parent only the object's own flag changes; its hooks wait until that
    // ancestor is activated and the walk comes down here.
    if (parentActive && !destroying_) PropagateActivity(active);
}

void GameObject::PropagateActivity(bool nowActive) {
    // Walks by index and reads the size each round, because a hook may add components and so move
    // the vector's storage.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroying_) continue;
        if (nowActive) {
            if (!c->awoken_) {
                c->awoken_ = true;
                CallHook(c, "Awake", [c] { c->Awake(); });
            }
            // Awake may have disabled the component or switched the object off, so both flags are
            // read after it.
            if (c->enabled_ && !c->enabledCalled_ && activeSelf_) {
                c->enabledCalled_ = true;
                CallHook(c, "OnEnable", [c] { c->OnEnable(); });
                if (!c->started_) world_.QueueStart(c);
            }
        } else {
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                CallHook(c, "OnDisable", [c] { c->OnDisable(); });
            }
            // Also stops the routines of a disabled component, which gets no OnDisable here.
            world_.routines().StopAll(c);
        }
    }
    for (size_t i = 0; i < transform_.children().size(); ++i) {
        GameObject* child = transform_.children()[i]->gameObject();
        // A child switched off by itself was inactive before and stays so, hence its subtree gets
        // no hooks.
        if (child->activeSelf_) child->PropagateActivity(nowActive);
    }
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    // On an inactive object no hook runs yet; PropagateActivity() makes up for it at the first
    // activation.
    if (!activeInHierarchy() || destroying_) return;
    c->awoken_ = true;
    CallHook(c, "Awake", [c] { c->Awake(); });
    if (c->enabled_ && !c->destroying_) {
        c->enabledCalled_ = true;
        CallHook(c, "OnEnable", [c] { c->OnEnable(); });
        world_.QueueStart(c);
    }
}

// Only the root carries the flag, so marking a child marks its whole tree, and a child moved under
// another root takes that root's answer.
void GameObject::SetPersistent() {
    Transform* root = &transform_;
    while (root->parent()) root = root->parent();
    root->gameObject()->persistent_ = true;
}

bool GameObject::isPersistent() const {
    const Transform* root = &transform_;
    while (root->parent()) root = root->parent();
    return root->gameObject()->persistent_;
}

}  // namespace engine
