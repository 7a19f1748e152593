#pragma once
// Keeps, per pool id, the inactive objects ready for reuse, and asks the scene's pool
// registers for another copy when a pool runs dry. Code reaches it through
// PoolExtension (GetPool / SetPool).
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "frame/Singleton.h"

class PoolRegister;

class PoolManager : public Singleton<PoolManager> {
public:
    PoolManager() = default;
    PoolManager(const PoolManager&) = delete;
    PoolManager& operator=(const PoolManager&) = delete;

    // Takes the oldest object of the pool, or a new copy from the first register that
    // may expand it; null when neither exists. The object is left active or inactive
    // as `activate` says.
    engine::GameObject* GetPools(std::int32_t id, bool activate);
    // Gives `object` back to the pool (once) and deactivates it.
    void SetPools(std::int32_t id, engine::GameObject* object);
    // A new copy from the first register whose first row of the pool may expand; null if none.
    engine::GameObject* InstancePool(std::int32_t id);
    // Drops the pool's list; with `destroy` its objects are destroyed first.
    void RemovePoolKeys(std::int32_t id, bool destroy);

    // Adds a register (once) / removes it; registers are asked in registration order.
    void RegisterPool(PoolRegister* poolRegisterToAdd);
    void RemoverPool(PoolRegister* poolRegisterToRemove);

    // Live objects waiting in the pool.
    std::size_t PooledCount(std::int32_t id) const;
    bool HasPoolKey(std::int32_t id) const { return poolSaver.count(id) > 0; }
    int RegisterCount() const { return m_Length; }

private:
    // Pools are keyed by id; the id's decimal pool key names the same pool.
    std::unordered_map<std::int32_t, std::vector<engine::Ref<engine::GameObject>>> poolSaver;  // inactive objects
    std::vector<engine::Ref<PoolRegister>> poolRegister;  // in registration order
    int m_Length = 0;                                     // number of registers
};
