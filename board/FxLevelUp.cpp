/*
 * Builds the pooled level-up label and replays its rise on each use. The root object takes the
 * world position while its text child moves in local space, so placing and animating stay
 * independent. Init has to run on each reuse, because the previous rise leaves the text hidden one
 * unit up.
 */
#include "board/FxLevelUp.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "frame/PoolComponent.h"
#include "ui/ApplicationLanguage.h"

engine::GameObject* FxLevelUp::CreateTemplate(engine::Transform* parent, PoolEnums::PoolId id) {
    engine::GameObject* object = engine::GameObject::Create("FxLevelUp-" + PoolEnums::GetPoolKey(id), parent, false);
    engine::GameObject* label = engine::GameObject::Create("Text", object->transform());
    auto* text = label->AddComponent<engine::Text>();
    text->color = engine::Color{0.4f, 1.0f, 0.4f, 1.0f};
    text->fontSize = 0.4f;
    text->sortingOrder = 60;
    auto* levelUp = object->AddComponent<FxLevelUp>();
    levelUp->text_level_up = label;
    // The 0.5 s life outlasts the 0.35 s rise, so the text is hidden before the object goes back.
    object->AddComponent<PoolComponent>(static_cast<std::int32_t>(id), kLifeSeconds);
    return object;
}

void FxLevelUp::Init(float x, float y, float z) {
    engine::GameObject* label = text_level_up.get();
    transform()->SetPosition({x, y, z});
    if (!label) return;
    engine::Transform* textTransform = label->transform();
    // Finished before the text is shown: the old rise's completion hides it.
    engine::Tween::Complete(textTransform, true);
    label->SetActive(true);
    if (auto* text = label->GetComponent<engine::Text>()) text->SetText(ApplicationLanguage::Text_label_level_up_upgrade);
    // Without this reset a reused label would start at y = 1 and not move.
    textTransform->SetLocalPosition(engine::Vector3::Zero());
    engine::Ref<engine::GameObject> labelRef = label;
    engine::Tween::LocalMoveY(textTransform, 1.0f, kRiseSeconds).OnComplete([labelRef] {
        if (engine::GameObject* shown = labelRef.get()) shown->SetActive(false);
    });
}
