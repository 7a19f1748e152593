/*
 * Forwards pool calls to the PoolManager that is awake at that moment. The manager is looked up on
 * every call and never stored here, so no pointer to one outlives its scene. The PoolId overloads
 * cast to the integer id and take the same path.
 */
#include "frame/PoolExtension.h"

#include <string>

#include "engine/core/Log.h"
#include "frame/PoolManager.h"

namespace PoolExtension {

engine::GameObject* GetPool(std::int32_t id, bool activate) {
    PoolManager* manager = PoolManager::InstanceAwake();
    if (!manager) {
        engine::LogError("PoolManager missing: no object for pool " + std::to_string(id));
        return nullptr;
    }
    return manager->GetPools(id, activate);
}

engine::GameObject* GetPool(PoolEnums::PoolId id, bool activate) { return GetPool(static_cast<std::int32_t>(id), activate); }

void SetPool(std::int32_t id, engine::GameObject* object) {
    // Without a manager the object is left as it is, still active if it was.
    if (PoolManager* manager = PoolManager::InstanceAwake()) manager->SetPools(id, object);
}

void SetPool(PoolEnums::PoolId id, engine::GameObject* object) { SetPool(static_cast<std::int32_t>(id), object); }

void RegisterPoolExtension(PoolRegister* poolRegister) {
    if (PoolManager* manager = PoolManager::InstanceAwake()) manager->RegisterPool(poolRegister);
}

void RemoverPoolExtension(PoolRegister* poolRegister) {
    if (PoolManager* manager = PoolManager::InstanceAwake()) manager->RemoverPool(poolRegister);
}

void RemovePoolKeyExtension(std::int32_t id, bool destroy) {
    if (PoolManager* manager = PoolManager::InstanceAwake()) manager->RemovePoolKeys(id, destroy);
}

}  // namespace PoolExtension
