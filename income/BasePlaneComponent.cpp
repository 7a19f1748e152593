/*
 * Runs a parked car through its two states: shown and earning, or hidden and busy while its twin
 * drives. SetEnable and SetDisable switch the picture and the idle registration together, while
 * SetBusy keeps the separate busy flag. Taps arrive as TouchBusy, which recalls the twin, or
 * TouchHit, which pays out. Tap and idle amounts are worked out from the catalogue entry by static
 * functions and handed to the board as a value with its unit. Init must supply the entry first,
 * since without it the car neither registers nor pays.
 */
#include "income/BasePlaneComponent.h"

#include <cmath>

#include "board/GameActionManager.h"
#include "board/GameIdleAction.h"
#include "board/GameManager.h"
#include "board/ItemNodeImage.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/ui/Widgets.h"
#include "frame/Contains.h"
#include "frame/GameData.h"
#include "frame/PoolEnums.h"
#include "income/BasePlaneMoving.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "ui/SoundManagerExtension.h"
#include "engagement/MissionManagerExtension.h"

namespace {

constexpr int kCarSortingOrder = 10;  // above the cells and their ghost icons

// The payout's growth by the shop upgrades of the car's level (single precision).
double UpgradeGrowth(const ItemNodeData& entry) {
    // The coefficient is raised to the number of upgrades: 1.5 with two upgrades gives 2.25, and
    // with none the growth is 1, which leaves the payout as it was.
    const int upgrades = PlayerData::GetNumberUpgradeItemProfitCoefficient(entry.Level);
    return static_cast<double>(std::pow(entry.ProfitPerUpgradeCoefficient, static_cast<float>(upgrades)));
}

// A payout is never less than one coin.
void AtLeastOneCoin(double& value, int unit) {
    // Only unit 0 counts single coins, so a fraction in a higher unit is left alone.
    if (unit == 0 && value < 1) value = 1;
}

}  // namespace

engine::GameObject* BasePlaneComponent::CreateTemplate(engine::Transform* parent, engine::Vector2 size) {
    engine::GameObject* object = engine::GameObject::Create("BasePlaneComponent", parent);
    // The picture gets its own child object so that the tap effect can scale it without touching
    // the car's own transform.
    engine::GameObject* picture = engine::GameObject::Create("Renderer", object->transform());
    auto* renderer = picture->AddComponent<engine::SpriteRenderer>();
    renderer->sortingOrder = kCarSortingOrder;
    renderer->size = size;

    auto* car = object->AddComponent<BasePlaneComponent>();
    car->_PoolId = static_cast<std::int32_t>(PoolEnums::PoolId::BaseItemGrid);
    car->is_unbox = true;
    car->sprite_renderer = renderer;
    car->transform_renderer = picture->transform();
    return object;
}

// Disabling and destroying may both happen to one car; the second call finds the flag already
// cleared and does nothing.
void BasePlaneComponent::OnDisable() { IdleUnRegister(); }

void BasePlaneComponent::OnDestroy() { IdleUnRegister(); }

NodeComponent* BasePlaneComponent::Init(const ItemNodeData* data) {
    item_node_data = data;
    if (data && sprite_renderer) {
        // A level without an icon keeps the sprite already shown, which on a reused car is the one
        // from its earlier use.
        if (const ItemNodeImage* icons = BoardIcons())
            if (const engine::Sprite* icon = icons->GetIcon(data->Level)) sprite_renderer->sprite = *icon;
    }
    SetRendererOn(true);
    return NodeComponent::Init(data);
}

NodeComponent* BasePlaneComponent::SetBusy(bool busy) {
    IsMinerGold = busy;
    return NodeComponent::SetBusy(busy);
}

NodeComponent* BasePlaneComponent::SetEnable() {
    // Safe to repeat: a car that is already registered is not registered a second time.
    IdleRegister();
    SetRendererOn(true);
    return this;
}

NodeComponent* BasePlaneComponent::SetDisable() {
    IdleUnRegister();
    SetRendererOn(false);
    return this;
}

void BasePlaneComponent::SetPlaneMoving(BasePlaneMoving* twin) { _BasePlaneMoving = twin; }

NodeComponent* BasePlaneComponent::TouchBusy() {
    if (BasePlaneMoving* twin = _BasePlaneMoving.get()) {
        const int x = GetIndexX();
        const int y = GetIndexY();
        // The twin leaves the track and the income sum before it is handed on, so it no longer
        // earns on its way home.
        twin->UnRegister();
        if (GameManager* board = GameManager::Instance()) {
            board->SetItemBackToNode(x, y, twin, this);
            board->MinusBaseActive();
        } else {
            // Without a board to fly it home, park the car at once.
            SetEnable();
            SetBusy(false);
            twin->ReturnToPools();
        }
        PlayerData::SaveItemMoving(-1, x, y);
    }
    // Forgetting the twin makes a second tap skip the whole recall, so the running counter is not
    // lowered twice for one car.
    _BasePlaneMoving.reset();
    return this;
}

NodeComponent* BasePlaneComponent::TouchHit() {
    if (!item_node_data) return this;
    double value = 0;
    int unit = 0;
    GetTapEarning(*item_node_data, value, unit);
    const engine::Vector3 position = GetPosition();
    if (GameManager* board = GameManager::Instance()) {
        board->FxEarnCoin(value, unit, position.x, position.y, position.z);
        board->FxTapNode(PictureTransform());
    }
    ShowTapCoins(position);
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnItem);
    PostTapMission();
    // The voice is an extra on top of the tap sound, played only when the draw falls below 0.25.
    if (engine::Random::value() < kTalkChance) SoundManagerExtension::PlayAudioSound(this, SoundId::ItemTouchTalk);
    return this;
}

void BasePlaneComponent::EarnCoins() {
    if (!item_node_data) return;
    double value = 0;
    int unit = 0;
    GetIdleEarning(*item_node_data, value, unit);
    const engine::Vector3 position = GetPosition();
    if (GameManager* board = GameManager::Instance()) {
        board->FxDisplayEarnCoin(value, unit, position.x, position.y, position.z);
        board->FxTapNode(PictureTransform());
    }
}

void BasePlaneComponent::IdleRegister() {
    // The entry is required here because RegisterWithScheduler reads the lap time from it without
    // a check of its own.
    if (IsIdleGold || !item_node_data) return;
    IsIdleGold = true;
    RegisterWithScheduler();
}

void BasePlaneComponent::IdleUnRegister() {
    const bool wasRegistered = IsIdleGold;
    // The flag drops before the scheduler is called, so IsStop already answers true if the
    // scheduler asks during the removal.
    IsIdleGold = false;
    if (wasRegistered) UnRegisterFromScheduler();
}

// Takes a share of one lap's profit and then applies the upgrades. A profit of 10 per second over
// a lap of 4 seconds makes 40, of which the tap share 0.05 is 2; a growth of 1.5 raises that to 3.
void BasePlaneComponent::GetTapEarning(const ItemNodeData& entry, double& value, int& unit) {
    value = static_cast<double>(entry.ProfitPerSec * entry.PerCircleTime * kTapShare);
    unit = entry.ProfitPerSecUnit;
    Helper::FixNumber(value, unit);
    value *= UpgradeGrowth(entry);
    // Growth can push the value out of normal form, so it is normalized again. The one-coin floor
    // comes last because it depends on the final unit.
    Helper::FixUnit(value, unit);
    AtLeastOneCoin(value, unit);
}

void BasePlaneComponent::GetIdleEarning(const ItemNodeData& entry, double& value, int& unit) {
    value = static_cast<double>(entry.ProfitPerSec * entry.PerCircleTime * kIdleShare);
    unit = entry.ProfitPerSecUnit;
    Helper::FixNumber(value, unit);
    const double grown = value * UpgradeGrowth(entry);
    // The multiplier is a bonus on top of the grown payout: 4 with a multiplier of 1 becomes 8,
    // and a multiplier of 0 leaves it at 4.
    value = grown + grown * static_cast<double>(Contains::MultiRewardFromCoins);
    Helper::FixUnit(value, unit);
    AtLeastOneCoin(value, unit);
}

const ItemNodeImage* BasePlaneComponent::BoardIcons() const {
    // A table set on the car itself wins over the shared one. The result is null when neither
    // exists, and Init then leaves the sprite alone.
    if (_ItemNodeImage) return _ItemNodeImage;
    const GameData* data = GameData::Instance();
    return data ? &data->ItemNodeImage : nullptr;
}

void BasePlaneComponent::SetRendererOn(bool on) {
    if (sprite_renderer) sprite_renderer->SetEnabled(on);
}

engine::Transform* BasePlaneComponent::PictureTransform() const {
    // The transform is a raw pointer that cannot tell when its object is gone, so the renderer's
    // Ref is tested along with it.
    return transform_renderer && sprite_renderer ? transform_renderer : transform();
}

void BasePlaneComponent::RegisterWithScheduler() {
    // A lap time of 4 gives an idle period of 2, so a parked car pays twice in the time of one
    // lap.
    if (GameIdleAction* scheduler = GameIdleAction::Instance())
        scheduler->RegisterIdle(this, item_node_data->PerCircleTime * kIdlePeriodShare);
}

void BasePlaneComponent::UnRegisterFromScheduler() {
    if (GameIdleAction* scheduler = GameIdleAction::Instance()) scheduler->UnRegisterIdle(this);
}

void BasePlaneComponent::ShowTapCoins(engine::Vector3 position) {
    if (GameActionManager* actions = GameActionManager::Instance())
        actions->InstanceFxTapCoins(position.x, position.y, position.z);
}

void BasePlaneComponent::PostTapMission() { MissionManagerExtension::PostMissionEvent(this, MissionId::TapOnItem); }
