#include "frame/GameData.h"

#include <cmath>

#include "state/Helper.h"
#include "state/PlayerData.h"

double GameData::GetEquipmentPercents(int id) const {
    // An ability without a data row has no effect at all, not the level-0 effect.
    const ::EquipmentData* row = EquipmentData.GetData(static_cast<AbilityId>(id));
    if (!row) return 0;
    return std::pow(static_cast<double>(row->UpgradeCoefficient), PlayerData::GetEquipmentUpgrade(id));
}

void GameData::GetProfit(int id, double& value, int& unit) const {
    value = GetEquipmentPercents(id);
    unit = 0;
    Helper::FixUnit(value, unit);
}
