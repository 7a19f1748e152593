/*
 * Drives the running twin of a parked car. SetItemData must come first, because Register refuses a
 * car without an entry. Registering joins the track, then the income sum, then refreshes the
 * profit text; unregistering undoes the same steps, and one private flag keeps the two balanced.
 * Returning to the pool is a separate step.
 */
#include "income/BasePlaneMoving.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Widgets.h"
#include "frame/GameData.h"
#include "frame/PoolEnums.h"
#include "frame/PoolExtension.h"
#include "income/EarningManager.h"
#include "ui/UIGameManager.h"

namespace {
constexpr int kCarSortingOrder = 20;    // above the track and the globe
constexpr float kTrailSeconds = 0.5f;
constexpr float kTrailOffset = -0.45f;  // behind the car, which faces +x along the path
}  // namespace

engine::GameObject* BasePlaneMoving::CreateTemplate(engine::Transform* parent) {
    engine::GameObject* object = engine::GameObject::Create("BasePlaneMoving", parent);
    auto* renderer = object->AddComponent<engine::SpriteRenderer>();
    renderer->sortingOrder = kCarSortingOrder;

    engine::GameObject* trail = engine::GameObject::Create("FxRunLine", object->transform());
    // The trail is a child with a local offset, so it follows the car and turns with it.
    trail->transform()->SetLocalPosition({kTrailOffset, 0, 0});
    auto* effect = trail->AddComponent<engine::ParticleEffect>();
    effect->loop = true;
    effect->duration = kTrailSeconds;

    auto* car = object->AddComponent<BasePlaneMoving>();
    car->_PoolId = static_cast<std::int32_t>(PoolEnums::PoolId::BaseItemMoving);
    car->sprite_renderer = renderer;
    car->_FxRunLine.emplace_back(effect);
    return object;
}

void BasePlaneMoving::Awake() { InstanceId = gameObject()->GetInstanceID(); }

void BasePlaneMoving::OnDestroy() {
    // A car destroyed while driving would otherwise stay on the track's list and in the income
    // sum.
    if (isRegistered_) UnRegister();
}

void BasePlaneMoving::SetItemData(const ItemNodeData* itemNodeData) {
    _ItemNodeData = itemNodeData;
    if (!itemNodeData || !sprite_renderer) return;
    if (const GameData* data = GameData::Instance()) {
        if (const engine::Sprite* icon = data->ItemMoving.GetIcon(itemNodeData->Level)) sprite_renderer->sprite = *icon;
    }
}

void BasePlaneMoving::Register(int indexPoint) {
    if (isRegistered_ || !_ItemNodeData) return;
    GameMovingManager* track = GameMovingManager::Instance();
    // The track may refuse the car. The flag and the income are touched only after it accepts, so
    // a refused car adds no profit and can try again later.
    if (!track || !track->RegisterMoving(this, _ItemNodeData, indexPoint, _ItemNodeData->PerCircleTime)) return;
    isRegistered_ = true;
    RegisterIncome();
    RefreshHudProfit();
}

void BasePlaneMoving::Stop() { UnRegister(); }

void BasePlaneMoving::UnRegister() {
    if (!isRegistered_) return;
    // Cleared before the calls below, so a nested call to UnRegister returns at once and the
    // income is taken out only once.
    isRegistered_ = false;
    if (GameMovingManager* track = GameMovingManager::Instance()) track->UnRegisterMoving(this);
    // This removes the entry held now, so the entry must not be swapped between Register and
    // UnRegister, or the sum would lose a different car's profit.
    UnRegisterIncome();
    RefreshHudProfit();
}

void BasePlaneMoving::EnableFx() {
    for (const engine::Ref<engine::ParticleEffect>& effect : _FxRunLine)
        if (effect) effect->Play();
}

void BasePlaneMoving::DisableFx() {
    for (const engine::Ref<engine::ParticleEffect>& effect : _FxRunLine)
        if (effect) effect->Stop();
}

engine::Transform* BasePlaneMoving::GetTransform() { return transform(); }

// Does not leave the track by itself: unregister first, as BasePlaneComponent::TouchBusy does.
void BasePlaneMoving::ReturnToPools() { PoolExtension::SetPool(_PoolId, gameObject()); }

void BasePlaneMoving::RegisterIncome() {
    if (EarningManager* earning = EarningManager::Instance()) earning->RegisterData(_ItemNodeData);
}

void BasePlaneMoving::UnRegisterIncome() {
    if (EarningManager* earning = EarningManager::Instance()) earning->UnRegisterData(_ItemNodeData);
}

void BasePlaneMoving::RefreshHudProfit() {
    if (UIGameManager* hud = UIGameManager::Instance()) hud->UpdateTextProfitPerSec();
}
