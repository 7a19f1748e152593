#pragma once
// One row of a pool register: which pool, what to copy, how many copies at start and
// whether more may be made on demand.
#include <cstdint>
#include <functional>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// A designer template: builds one copy under `parent` and returns it (null when it can't).
using PoolTemplate = std::function<engine::GameObject*(engine::Transform* parent)>;

struct PoolData {
    std::int32_t poolID = 0;  // a PoolEnums::PoolId value
    PoolTemplate prefab;      // the template copied into the pool
    std::int32_t quantity = 0;  // copies made when the register starts
    bool IsExpand = false;      // whether an empty pool may make another copy
};
