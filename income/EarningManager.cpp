/*
 * Keeps the income per second as two amounts: a base that cars add to and leave, and a real one
 * derived from it with the bonus and multipliers. An amount is a value plus a unit, each unit
 * being a thousand times the one before. Car changes and UpdateEarningCoins both end in
 * RefreshRealProfit, which rebuilds the real amount. Lap payouts take the same bonus through
 * GetRealEarning and reach the player's coins through SetCoins.
 */
#include "income/EarningManager.h"

#include <algorithm>
#include <cmath>

#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "frame/Contains.h"
#include "frame/GameData.h"
#include "income/EquipmentData.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "state/Unit.h"
#include "ui/UIGameManager.h"

void EarningManager::Awake() {
    Singleton<EarningManager>::Awake();
    // An instance that is not the registered one stops here and never listens.
    if (!IsRegisteredInstance()) return;
    _DataInMining.clear();
    ActionManagerExtension::RegisterActionEvent(this, ActionEnums::ActionID::UpdateEarningCoins,
                                                ActionCallback::Bind(this, &EarningManager::OnUpdateEarningCoins));
    // Called directly so that the bonus is loaded before any event is posted; the parameter is
    // unused.
    OnUpdateEarningCoins({});
}

void EarningManager::OnDestroy() {
    ActionManagerExtension::RemoveActionEvent(this, ActionEnums::ActionID::UpdateEarningCoins,
                                              ActionCallback::Bind(this, &EarningManager::OnUpdateEarningCoins));
    Singleton<EarningManager>::OnDestroy();
}

void EarningManager::GetProfitOfCar(const ItemNodeData& entry, double& value, int& unit) {
    // The power is taken in single precision, as the catalogue values are floats.
    const int upgrades = PlayerData::GetNumberUpgradeItemProfitCoefficient(entry.Level);
    // With a coefficient of 1.5 and 2 upgrades the growth is 2.25, so a profit of 4 becomes 9; no
    // upgrades give a growth of 1.
    const float growth = std::pow(entry.ProfitPerUpgradeCoefficient, static_cast<float>(upgrades));
    value = static_cast<double>(entry.ProfitPerSec) * static_cast<double>(growth);
    unit = entry.ProfitPerSecUnit;
    Helper::FixUnit(value, unit);
}

void EarningManager::ApplyRealEarning(double& value, int& unit, double percent, int percentUnit, float fromCoins,
                                      float fromSpeed) {
    Helper::AddPercents(value, unit, percent, percentUnit);
    // The multipliers add up instead of compounding, and they also act on the percent bonus: 100
    // with 20 percent is 120, then fromCoins 1 and fromSpeed 0.5 give 120 + 120 + 60 = 300.
    value = value + value * static_cast<double>(fromCoins) + value * static_cast<double>(fromSpeed);
    Helper::FixUnit(value, unit);
}

void EarningManager::RegisterData(const ItemNodeData* entry) {
    if (!entry) return;
    _DataInMining.push_back(entry);
    double value = 0;
    int unit = 0;
    GetProfitOfCar(*entry, value, unit);
    Helper::AddValue(_ProfitPerSec, _ProfitUnit, value, unit);
    RefreshRealProfit();
}

void EarningManager::UnRegisterData(const ItemNodeData* entry) {
    if (!entry) return;
    // Matched by level, not by pointer, and only the first match goes, so other cars of that level
    // keep their entries.
    auto found = std::find_if(_DataInMining.begin(), _DataInMining.end(),
                              [entry](const ItemNodeData* running) { return running && running->Level == entry->Level; });
    if (found == _DataInMining.end()) return;
    _DataInMining.erase(found);
    double value = 0;
    int unit = 0;
    GetProfitOfCar(*entry, value, unit);
    Helper::MinusValue(_ProfitPerSec, _ProfitUnit, value, unit, _ProfitPerSec, _ProfitUnit);
    RefreshRealProfit();
}

void EarningManager::GetRealEarning(double& value, int& unit) const {
    // The multipliers are read at each call, so a change reaches the next lap at once, while the
    // stored real income waits for RefreshRealProfit.
    ApplyRealEarning(value, unit, profit_data, profit_unit, Contains::MultiRewardFromCoins,
                     Contains::MultiRewardFromSpeed);
}

void EarningManager::UpdateEarning(double value, int unit) { SetCoins(value, unit); }

void EarningManager::SetCoins(double value, int unit) {
    Helper::AddValue(PlayerData::Coins, PlayerData::CoinUnit, value, unit);
    PlayerData::SaveCoins();
    ActionManagerExtension::PostActionEvent(this, ActionEnums::ActionID::RefreshUICoins);
}

std::string EarningManager::GetProfitPerSec() const {
    if (ApplicationManager* application = ApplicationManager::Instance())
        return application->AppendFromCashUnit(_RealProfitPerSec, _RealProfitUnit, 2);
    return Helper::AppendCashAmount(Unit{}, _RealProfitPerSec, _RealProfitUnit, 2);
}

std::string EarningManager::ShortCashText(double value, int unit) {
    int decimals = 0;
    // 999.5 is the limit because it would round to 1000: 999.7 at unit 0 becomes 0.9997 at unit 1
    // and shows as 1.00. Infinity is kept out, since dividing it would never end the loop below.
    if (std::isfinite(value) && value >= 999.5) {
        Helper::FixUnit(value, unit);
        // One unit up, so that at most three digits show; a value that would round up
        // to 1000 of that unit takes the next one.
        while (value >= 999.5) {
            value /= 1000;
            ++unit;
        }
        // The limits are where rounding adds a digit: 9.995 would print as 10.00, so it takes one
        // decimal.
        decimals = value < 9.995 ? 2 : value < 99.95 ? 1 : 0;
    }
    if (ApplicationManager* application = ApplicationManager::Instance())
        return application->AppendFromCashUnit(value, unit, decimals);
    return Helper::AppendCashAmount(Unit{}, value, unit, decimals);
}

void EarningManager::OnUpdateEarningCoins(const ActionParam& /*param*/) {
    if (const GameData* data = GameData::Instance()) {
        data->GetProfit(static_cast<int>(AbilityId::IncreaseEarnCoins), profit_data, profit_unit);
    } else {
        // Without the game data there is no equipment, so no bonus.
        profit_data = 0;
        profit_unit = 0;
    }
    RefreshRealProfit();
    RefreshHudProfit();
}

void EarningManager::RefreshRealProfit() {
    // Starts again from the base each time; growing the previous real value would apply the bonus
    // twice.
    _RealProfitPerSec = _ProfitPerSec;
    _RealProfitUnit = _ProfitUnit;
    GetRealEarning(_RealProfitPerSec, _RealProfitUnit);
}

void EarningManager::RefreshHudProfit() {
    if (UIGameManager* hud = UIGameManager::Instance()) hud->UpdateTextProfitPerSec();
}
