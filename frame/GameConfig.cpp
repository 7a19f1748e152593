/*
 * Holds the limits copied from the designer tables, so other code can read them without access to
 * the tables.
 */
#include "frame/GameConfig.h"

#include "board/ItemNodeGroupData.h"
#include "board/LevelData.h"
#include "engine/services/Services.h"

namespace {

constexpr int kDiamondBuySpeedUp = 3;
constexpr const char* kDefaultVersionLabel = "Version {0}";

}  // namespace

void GameConfig::InitConfig(const LevelData& levelData, const ItemNodeGroupData& itemNodeGroupData) {
    // These values read 0 until this runs, so code that compares against the maximum levels must
    // come later.
    _DiamondBuySpeedUp = kDiamondBuySpeedUp;
    _MaxLevel = levelData.GetMaxLevel();
    _MaxLevelItem = itemNodeGroupData.GetMaxLevel();
}

void GameConfig::ResetForTests() {
    _DiamondBuySpeedUp = 0;
    _MaxLevel = 0;
    _MaxLevelItem = 0;
}

std::string GameConfig::VersionLabel() {
    return engine::Services::Settings().GetString("version_label", kDefaultVersionLabel);
}
