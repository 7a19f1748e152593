#pragma once
// The scene singleton every controller derives from: the first object of T that
// starts registers itself; a second one destroys its own scene object. Controllers
// reach each other through Instance() and must test it for null (an absent
// controller is skipped).
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

template <class T>
class Singleton : public engine::Component {
public:
    // The registered instance, or null.
    static T* Instance() { return instance_.get(); }
    // The registered instance; when none is registered, the first active T of the
    // loaded scenes (which may be null).
    static T* InstanceAwake() {
        if (!instance_) {
            if (engine::World* world = engine::World::CurrentOrNull()) instance_ = world->FindObjectOfType<T>();
        }
        return instance_.get();
    }

    // Registration; derived classes call this first from their own Awake.
    void Awake() override {
        T* self = static_cast<T*>(this);
        if (instance_ && instance_.get() != self) {
            engine::GameObject::Destroy(gameObject());
            return;
        }
        if (!instance_) instance_ = self;
        if (_IsPersistent) instance_->gameObject()->SetPersistent();
    }
    // Derived classes call this last from their own OnDestroy.
    void OnDestroy() override {
        if (!_IsPersistent && instance_.get() == static_cast<T*>(this)) instance_.reset();
    }

    bool _IsPersistent = false;  // designer: survive scene changes

protected:
    // True when this object is the registered instance (a duplicate is being destroyed).
    bool IsRegisteredInstance() const { return instance_.get() == static_cast<const T*>(this); }

private:
    inline static engine::Ref<T> instance_;
};
