#pragma once
// Base of everything that lives in a world: an instance id, a name, and an anchor
// that handles (Ref<T>) read to know whether the object still exists.
#include <memory>
#include <string>

namespace engine {

class Object;

// Shared between an object and every handle to it; cleared when the object is freed.
struct ObjectAnchor {
    Object* target = nullptr;
};

class Object {
public:
    explicit Object(std::string name = {});
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::shared_ptr<ObjectAnchor>& anchor() const { return anchor_; }

private:
    std::shared_ptr<ObjectAnchor> anchor_;
    std::string name_;
    int instanceId_;
};

// A checked handle: reads as null once the object it names has been freed
// (destruction is deferred to the end of the frame, like the engine's Destroy).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : anchor_(object ? object->anchor() : nullptr), ptr_(object) {}
    template <class U>
    Ref(const Ref<U>& other) : anchor_(other.anchor_), ptr_(other.ptr_) {}

    T* get() const { return anchor_ && anchor_->target ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    void reset() { anchor_.reset(); ptr_ = nullptr; }

private:
    template <class U> friend class Ref;
    std::shared_ptr<ObjectAnchor> anchor_;
    T* ptr_ = nullptr;
};

}  // namespace engine
