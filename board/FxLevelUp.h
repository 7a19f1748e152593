#pragma once
// The rising level-up label (pooled: FxLevelUp, FxLevelUpItem): shows the localized
// level-up text and lifts it one unit in 0.35 s, then hides the text. The object goes
// back to its pool by its PoolComponent.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "frame/PoolEnums.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class FxLevelUp : public engine::Component {
public:
    static constexpr float kRiseSeconds = 0.35f;
    static constexpr float kLifeSeconds = 0.5f;  // before the object returns to its pool

    FxLevelUp() = default;
    FxLevelUp(const FxLevelUp&) = delete;
    FxLevelUp& operator=(const FxLevelUp&) = delete;

    // The pool template: an inactive object with a text child, this component and a
    // PoolComponent returning it to pool `id`.
    static engine::GameObject* CreateTemplate(engine::Transform* parent, PoolEnums::PoolId id);

    // Places the label at (x, y, z) and starts the text's rise.
    void Init(float x, float y, float z);

    engine::Ref<engine::GameObject> text_level_up;  // the text object (a Text on it)
};
