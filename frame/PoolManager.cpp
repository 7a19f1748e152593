/*
 * Lends out pooled objects and takes them back. poolSaver lists just the objects waiting for
 * reuse: GetPools removes an entry when handing it out, and SetPools puts it back and deactivates
 * it. When no usable object is waiting, the registers are asked in turn for a new copy.
 */
#include "frame/PoolManager.h"

#include <algorithm>

#include "frame/PoolRegister.h"

engine::GameObject* PoolManager::GetPools(std::int32_t id, bool activate) {
    engine::GameObject* object = nullptr;
    auto it = poolSaver.find(id);
    if (it != poolSaver.end() && !it->second.empty()) {
        // A pooled object destroyed meanwhile counts as none, also when its destruction
        // is still pending this frame: the caller would keep a pointer to a doomed object.
        object = it->second.front().get();
        // The entry leaves the list even if its object proves dead, so it is not met again.
        it->second.erase(it->second.begin());
        if (object && object->isDestroying()) object = nullptr;
    }
    if (!object) object = InstancePool(id);
    if (!object) return nullptr;
    if (object->activeSelf() != activate) object->SetActive(activate);
    return object;
}

void PoolManager::SetPools(std::int32_t id, engine::GameObject* object) {
    if (!object) return;
    std::vector<engine::Ref<engine::GameObject>>& list = poolSaver[id];
    // A second entry for the same object would let two callers receive it at once.
    if (std::find(list.begin(), list.end(), object) == list.end()) list.emplace_back(object);
    if (object->activeSelf()) object->SetActive(false);
}

engine::GameObject* PoolManager::InstancePool(std::int32_t id) {
    for (const engine::Ref<PoolRegister>& entry : poolRegister) {
        PoolRegister* source = entry.get();
        // A register may have been destroyed without being removed, which leaves an empty
        // reference here.
        if (!source) continue;
        if (engine::GameObject* object = source->InstancePool(id)) return object;
    }
    return nullptr;
}

// Reaches only waiting objects; those handed out are not in the list, and giving one back later
// creates the list anew.
void PoolManager::RemovePoolKeys(std::int32_t id, bool destroy) {
    auto it = poolSaver.find(id);
    if (it == poolSaver.end()) return;
    if (destroy) {
        for (const engine::Ref<engine::GameObject>& object : it->second)
            if (object) engine::GameObject::Destroy(object.get());
    }
    poolSaver.erase(it);
}

void PoolManager::RegisterPool(PoolRegister* poolRegisterToAdd) {
    if (!poolRegisterToAdd) return;
    if (std::find(poolRegister.begin(), poolRegister.end(), poolRegisterToAdd) == poolRegister.end())
        poolRegister.emplace_back(poolRegisterToAdd);
    m_Length = static_cast<int>(poolRegister.size());
}

void PoolManager::RemoverPool(PoolRegister* poolRegisterToRemove) {
    // Entries whose register is already destroyed are swept out in the same pass.
    std::erase_if(poolRegister, [&](const engine::Ref<PoolRegister>& entry) {
        return !entry || entry.get() == poolRegisterToRemove;
    });
    m_Length = static_cast<int>(poolRegister.size());
}

std::size_t PoolManager::PooledCount(std::int32_t id) const {
    auto it = poolSaver.find(id);
    if (it == poolSaver.end()) return 0;
    // Counts live references rather than taking the list's size, since objects destroyed while
    // waiting keep their entry.
    return static_cast<std::size_t>(
        std::count_if(it->second.begin(), it->second.end(), [](const engine::Ref<engine::GameObject>& o) { return static_cast<bool>(o); }));
}
