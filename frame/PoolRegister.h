#pragma once
// A scene's supply of pooled objects: at start it fills each row's pool with copies of
// the row's template (made under this object, handed in inactive), then registers with
// the pool manager so empty pools can ask it for more. Its copies go away with it, so
// on destruction it unregisters and makes the manager forget its pool keys.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "frame/PoolData.h"

namespace engine {
class GameObject;
}

class PoolRegister : public engine::Component {
public:
    PoolRegister() = default;
    explicit PoolRegister(std::vector<PoolData> rows) : poolData(std::move(rows)) {}
    PoolRegister(const PoolRegister&) = delete;
    PoolRegister& operator=(const PoolRegister&) = delete;

    // Fills the pools in Start, after every Awake of the scene (the pool manager's
    // registration among them) has run.
    void Start() override;
    void OnDestroy() override;

    // A new copy for pool `id` when this register's first row of it may expand, else null.
    engine::GameObject* InstancePool(std::int32_t id);

    std::vector<PoolData> poolData;  // designer rows

private:
    const PoolData* FirstRow(std::int32_t id) const;
    engine::GameObject* MakeCopy(const PoolData& row);
};
