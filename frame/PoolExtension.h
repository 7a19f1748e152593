#pragma once
// One-line access to the pools. Every call but GetPool does nothing when the scene has
// no pool manager; GetPool then logs an error and returns null.
#include <cstdint>

#include "frame/PoolEnums.h"

namespace engine {
class GameObject;
}
class PoolRegister;

namespace PoolExtension {

// Takes an object of pool `id`, active or inactive as `activate` says; null when the
// pool is empty and may not expand (the caller skips its effect).
engine::GameObject* GetPool(std::int32_t id, bool activate);
engine::GameObject* GetPool(PoolEnums::PoolId id, bool activate);
// Gives `object` back to pool `id`.
void SetPool(std::int32_t id, engine::GameObject* object);
void SetPool(PoolEnums::PoolId id, engine::GameObject* object);
void RegisterPoolExtension(PoolRegister* poolRegister);
void RemoverPoolExtension(PoolRegister* poolRegister);
void RemovePoolKeyExtension(std::int32_t id, bool destroy);

}  // namespace PoolExtension
