#pragma once
// The self-creating singleton of the plugin wrappers: every type adds its component
// to one persistent holder object named "[Singleton]".
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace TolvHelper {

template <class T>
class ISingleton : public engine::Component {
public:
    inline static const std::string _singletonName = "[Singleton]";

    // The instance, created on the holder object on first use; null once the
    // application is quitting and no instance exists.
    static T* Instance() {
        engine::World* world = engine::World::CurrentOrNull();
        // The world's flag also covers types that had no instance to hear the quit.
        if (!_instance && !_appQuiting && world && !world->isQuitting()) {
            engine::GameObject* holder = engine::GameObject::Find(_singletonName);
            if (!holder) {
                holder = engine::GameObject::Create(_singletonName);
                holder->SetPersistent();
            }
            T* component = holder->GetComponent<T>();
            if (!component) {
                component = holder->AddComponent<T>();
                _instance = component;
                component->Initialize();
            }
            _instance = component;
        }
        return _instance.get();
    }
    static void Dispose() {
        if (_instance) engine::GameObject::Destroy(_instance.get());
        _instance.reset();
    }
    static bool IsDisposed() { return !_instance; }
    // A new process starts with the flag cleared; tests that simulate one call this.
    static void ResetQuitFlag() { _appQuiting = false; }

    // Called once on a freshly added component.
    virtual void Initialize() {}
    void OnApplicationQuit() override { _appQuiting = true; }

private:
    inline static engine::Ref<T> _instance;
    inline static bool _appQuiting = false;
};

}  // namespace TolvHelper
