#include <algorithm>
#include <cmath>
#include <string>

#include "board/GameActionManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "frame/GameData.h"
#include "income/EquipmentData.h"
#include "progression/ShopManager.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "ui/SoundManagerExtension.h"
#include "ui/UIGameManager.h"
#include "engagement/MissionManagerExtension.h"

void UIGameManager::GetPriceBuy(double base, int baseUnit, double discount, double coefficient, int bought,
                                double& outPrice, int& outUnit) {
    outPrice = base * (1.0 - discount) * std::pow(coefficient, bought);
    outUnit = baseUnit;
    Helper::FixUnit(outPrice, outUnit);
}

double UIGameManager::GetDiscountBuy(double upgradeCoefficient, int upgrades) {
    // Never upgraded means no discount, although coefficient^0 would be 1 %.
    if (upgrades < 1) return 0;
    return std::pow(upgradeCoefficient, upgrades) / 100.0;
}

void UIGameManager::InitDataBuy(int level) {
    level = std::max(level, ShopManager::GetQuickBuyFloor());
    if (level != level_buying) {
        GameData* data = GameData::Instance();
        // The catalogue answers its first entry for an unknown level; that car must not
        // be sold under the unknown level's count.
        const ItemNodeData* entry = data ? data->ItemDataGroup.GetDataItemWithLevel(level) : nullptr;
        if (!entry || entry->Level != level) {
            engine::Log().warn("UIGameManager: no catalogue entry for quick-buy level {}", level);
            return;
        }
        level_buying = level;
        price_data = entry->Prices;
        price_unit_data = entry->PricesUnit;
        price_buy_coefficient = entry->PricesCoefficient;
        if (engine::SpriteRenderer* icon = item_icon.get())
            if (const engine::Sprite* sprite = data->ItemNodeIdleImage.GetIcon(level)) icon->sprite = *sprite;
    }
    RefreshPriceBuy();
    UpdatePriceBuy();
}

void UIGameManager::RefreshPriceBuy() {
    const int discountId = static_cast<int>(AbilityId::DiscountBuy);
    GameData* data = GameData::Instance();
    const EquipmentData* equipment = data ? data->EquipmentData.GetData(AbilityId::DiscountBuy) : nullptr;
    discount_prices = equipment ? GetDiscountBuy(equipment->UpgradeCoefficient, PlayerData::GetEquipmentUpgrade(discountId)) : 0;
    number_buy_times = level_buying >= 1 ? PlayerData::GetNumberBuyItemProfitCoefficient(level_buying) : 0;
    GetPriceBuy(price_data, price_unit_data, discount_prices, price_buy_coefficient, number_buy_times, price, price_unit);
}

void UIGameManager::UpdatePriceBuy() {
    engine::Text* text = item_price_buy.get();
    ApplicationManager* application = ApplicationManager::Instance();
    if (text && application) text->SetText(application->AppendFromCashUnit(price, price_unit));
}

void UIGameManager::InteractBuyItems() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnCraft);
    if (GameActionManager* actions = GameActionManager::Instance())
        actions->InstanceFxTapBox(position_box.x, position_box.y, position_box.z);
    if (engine::GameObject* button = transform_box.get()) {
        // A shake still running would become the next one's resting scale.
        engine::Tween::Complete(button->transform(), false);
        engine::Tween::ShakeScale(button->transform(), kShakeSeconds, kShakeStrength, kShakeVibrations,
                                  kShakeRandomness, true);
    }
    if (level_buying < 1) InitDataBuy(1);
    // The full-board alert, the free-car offer and the purchase itself are the shop's.
    if (ShopManager::QuickBuy(level_buying, price, price_unit) == ShopManager::BuyResult::Bought) OnBuyCompleted();
}

void UIGameManager::OnIncreaseNumberTimeBuy() {
    ++number_buy_times;
    price *= price_buy_coefficient;
    Helper::FixUnit(price, price_unit);
}

void UIGameManager::OnBuyCompleted() {
    // The purchase already stored this car in the level's count. When the car panel
    // sold the same level since the price was read, the count has moved further: read
    // it again rather than write back a smaller one.
    if (PlayerData::GetNumberBuyItemProfitCoefficient(level_buying) == number_buy_times + 1)
        OnIncreaseNumberTimeBuy();
    else
        RefreshPriceBuy();
    UpdatePriceBuy();
    CompleteTutorialHowToPlay();
    PostMissionTapOnBox();
}

void UIGameManager::PostMissionTapOnBox() { MissionManagerExtension::PostMissionEvent(this, MissionId::TapOnBox); }
