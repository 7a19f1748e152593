/*
 * Looks up keys for ids 0 to 23 and formats others, so -1 gives "-1" without indexing the table.
 */
#include "frame/PoolEnums.h"

namespace PoolEnums {

std::string GetPoolKey(std::int32_t id) {
    if (id >= 0 && static_cast<std::size_t>(id) < PoolKey.size()) return std::string(PoolKey[static_cast<std::size_t>(id)]);
    return std::to_string(id);
}

std::string GetPoolKey(PoolId id) { return GetPoolKey(static_cast<std::int32_t>(id)); }

}  // namespace PoolEnums
