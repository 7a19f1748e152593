#include "board/FXCoin.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "frame/PoolExtension.h"

engine::GameObject* FXCoin::CreateTemplate(engine::Transform* parent, PoolEnums::PoolId id) {
    engine::GameObject* object = engine::GameObject::Create("FxCoin-" + PoolEnums::GetPoolKey(id), parent, false);
    auto* text = object->AddComponent<engine::Text>();
    text->color = engine::Color{1.0f, 0.85f, 0.2f, 1.0f};
    text->fontSize = 0.45f;
    text->sortingOrder = 60;
    auto* coin = object->AddComponent<FXCoin>();
    coin->_TextCoins = text;
    coin->_PoolId = static_cast<std::int32_t>(id);
    return object;
}

void FXCoin::Enable(float x, float y, float z, const std::string& text) {
    engine::GameObject* object = gameObject();
    if (!object->activeSelf()) object->SetActive(true);
    if (engine::Text* label = _TextCoins.get()) label->SetText(text);
    engine::Transform* self = transform();
    self->SetPosition({x, y, z});
    // Finishing the old rise must not run its return to the pool: the object is in use again.
    engine::Tween::Kill(self);
    // The tween belongs to this object and ends without callbacks if it is destroyed, so
    // `this` is safe here; a plain pointer also keeps the callback off the heap.
    engine::Tween::MoveY(self, y + kRise, kRiseSeconds).OnComplete([this] {
        PoolExtension::SetPool(_PoolId, gameObject());
    });
}
