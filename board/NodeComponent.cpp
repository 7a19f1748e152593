/*
 * Keeps an item's catalogue entry, id, cell and unbox flag, and gives fixed answers to the other
 * operations for derived classes to replace. The setters return the object itself, so calls can be
 * chained.
 */
#include "board/NodeComponent.h"

#include "engine/core/GameObject.h"

NodeComponent* NodeComponent::Init(const ItemNodeData* data) {
    // Only the pointer is kept, so the entry must outlive the item.
    _ItemNodeData = data;
    _IndexId = GetInstanceID();
    return this;
}

NodeComponent* NodeComponent::TouchBusy() { return this; }

NodeComponent* NodeComponent::TouchHit() { return this; }

engine::Vector3 NodeComponent::GetPosition() const { return transform()->position(); }

NodeComponent* NodeComponent::SetEnable() { return this; }

NodeComponent* NodeComponent::SetPosition(float x, float y, float z) {
    transform()->SetPosition({x, y, z});
    return this;
}

// Records the cell without moving the object; SetPosition does that.
NodeComponent* NodeComponent::SetIndex(int x, int y) {
    _XColumn = x;
    _YRow = y;
    return this;
}

NodeComponent* NodeComponent::SetDisable() { return this; }

NodeComponent* NodeComponent::SetBusy(bool /*busy*/) { return this; }

NodeComponent* NodeComponent::SetUnbox(bool unbox) {
    is_unbox = unbox;
    return this;
}

bool NodeComponent::IsBusy() const { return true; }

std::string NodeComponent::GetKey() const { return {}; }

bool NodeComponent::IsUnbox() const { return is_unbox; }
