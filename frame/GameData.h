#pragma once
// The scene object that holds the designer data assets several controllers share.
// The scene builder fills the fields from data/ before the board starts; the assets
// are read-only afterwards. Assets that later features add (shop details, diamond
// prices, boosts, level-up rewards) join this object when those features do.
#include "board/ItemNodeGroupData.h"
#include "board/ItemNodeImage.h"
#include "board/NumberIcon.h"
#include "frame/CurrencyImage.h"
#include "frame/Singleton.h"
#include "income/EquipmentData.h"

class GameData : public Singleton<GameData> {
public:
    // EquipmentData row `id`'s UpgradeCoefficient raised to the power of the player's
    // upgrade count for that ability; 0 (no effect) when the row is absent.
    double GetEquipmentPercents(int id) const;
    // The same value as an amount in normal form.
    void GetProfit(int id, double& value, int& unit) const;

    ItemNodeGroupData ItemDataGroup;     // the car catalogue
    ::ItemNodeImage ItemNodeImage;       // cars on the board
    ::ItemNodeImage ItemMoving;          // cars on the track
    ::ItemNodeImage ItemNodeIdleImage;   // cars in the shop and panels
    EquipmentGroupData EquipmentData;    // the upgrade shop's abilities
    ::EquipmentData MultiRewardData;     // the coin multiplier's record
    ::NumberIcon NumberIcon;             // level badges
    CurrencyImage CurrencyIcon;          // currency pictures
};
