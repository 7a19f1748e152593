#pragma once
// The earning controller: keeps the income per second of the running cars (shown on
// the HUD, used by offline earnings, bonus offers and time jumps), applies the
// equipment bonus and the coin multipliers to amounts, and credits lap payouts.
//
// Talks to: PlayerData (coins, shop upgrades), GameData (the IncreaseEarnCoins
// equipment), Contains (multipliers), the action bus (UpdateEarningCoins in,
// RefreshUICoins out).
#include <string>
#include <vector>

#include "board/ItemNodeData.h"
#include "frame/ActionParam.h"
#include "frame/Singleton.h"

class EarningManager : public Singleton<EarningManager> {
public:
    EarningManager() = default;
    EarningManager(const EarningManager&) = delete;
    EarningManager& operator=(const EarningManager&) = delete;

    // Registers the singleton, starts with no running car, listens to
    // UpdateEarningCoins and computes the bonus once.
    void Awake() override;
    // Removes the listener.
    void OnDestroy() override;

    // A car of that level started running: its per-second profit joins the income.
    void RegisterData(const ItemNodeData* entry);
    // A car of that level stopped running: one registered car of the same level leaves
    // (its profit as computed now is subtracted, never below zero); nothing when none.
    void UnRegisterData(const ItemNodeData* entry);
    // Grows an amount in place by the equipment bonus (percent) and the multipliers.
    void GetRealEarning(double& value, int& unit) const;
    // Credits a lap payout.
    void UpdateEarning(double value, int unit);
    // Adds coins, saves them and posts RefreshUICoins.
    void SetCoins(double value, int unit);
    // "$" + the real income per second with two decimals and its unit suffix.
    std::string GetProfitPerSec() const;
    // "$" + an amount in the short form for small spaces: below 1000 the whole number,
    // from 1000 on the next unit with three significant digits ("$5.40K", "$42.8B",
    // "$523M" for 523,412K).
    static std::string ShortCashText(double value, int unit);
    double ProfitPerSec() const { return _RealProfitPerSec; }
    int ProfitUnit() const { return _RealProfitUnit; }
    // UpdateEarningCoins listener: recomputes the bonus and the real income.
    void OnUpdateEarningCoins(const ActionParam& param);

    // Per-second profit of one car of `entry` with its shop upgrades, in normal form.
    static void GetProfitOfCar(const ItemNodeData& entry, double& value, int& unit);
    // The real-earning rule with the bonus given: percent, then both multipliers.
    static void ApplyRealEarning(double& value, int& unit, double percent, int percentUnit, float fromCoins,
                                 float fromSpeed);

    std::vector<const ItemNodeData*> _DataInMining;  // one catalogue entry per running car
    double _ProfitPerSec = 0;       // base income per second
    int _ProfitUnit = 0;
    double profit_data = 0;         // equipment earnings bonus, percent
    int profit_unit = 0;
    double _RealProfitPerSec = 0;   // income per second after bonus and multipliers
    int _RealProfitUnit = 0;

private:
    void RefreshRealProfit();
    void RefreshHudProfit();
};
