/*
 * Seeds the pools from the designer rows and makes further copies on request. Both paths end in
 * MakeCopy, so a row without a prefab yields null and adds nothing to its pool.
 */
#include "frame/PoolRegister.h"

#include "engine/core/GameObject.h"
#include "frame/PoolExtension.h"

void PoolRegister::Start() {
    for (const PoolData& row : poolData) {
        for (std::int32_t i = 0; i < row.quantity; ++i) {
            if (engine::GameObject* copy = MakeCopy(row)) PoolExtension::SetPool(row.poolID, copy);
        }
    }
    PoolExtension::RegisterPoolExtension(this);
}

void PoolRegister::OnDestroy() {
    PoolExtension::RemoverPoolExtension(this);
    for (const PoolData& row : poolData) PoolExtension::RemovePoolKeyExtension(row.poolID, false);
}

engine::GameObject* PoolRegister::InstancePool(std::int32_t id) {
    const PoolData* row = FirstRow(id);
    // The first row with this id decides alone: if it may not expand, a later row that may is not
    // consulted.
    return row && row->IsExpand ? MakeCopy(*row) : nullptr;
}

const PoolData* PoolRegister::FirstRow(std::int32_t id) const {
    for (const PoolData& row : poolData)
        if (row.poolID == id) return &row;
    return nullptr;
}

engine::GameObject* PoolRegister::MakeCopy(const PoolData& row) {
    return row.prefab ? row.prefab(transform()) : nullptr;
}
