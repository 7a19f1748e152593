#pragma once
// The floating amount text of a payout (pooled: FxRaiseGold on the board, FxUIRaiseGold
// over the HUD): rises one unit in half a second, then goes back to its pool.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "frame/PoolEnums.h"

namespace engine {
class GameObject;
class Text;
class Transform;
}  // namespace engine

class FXCoin : public engine::Component {
public:
    static constexpr float kRise = 1;          // world units
    static constexpr float kRiseSeconds = 0.5f;

    FXCoin() = default;
    FXCoin(const FXCoin&) = delete;
    FXCoin& operator=(const FXCoin&) = delete;

    // The pool template: an inactive object with a Text and this component for pool `id`.
    static engine::GameObject* CreateTemplate(engine::Transform* parent, PoolEnums::PoolId id);

    // Shows `text` at (x, y, z), rises, then returns to pool _PoolId.
    void Enable(float x, float y, float z, const std::string& text);

    engine::Ref<engine::Text> _TextCoins;  // the amount text
    std::int32_t _PoolId = 0;              // a PoolEnums::PoolId value
};
