// Experience and the player level: a merge's experience, and the level-up with the
// board resize it brings.
#include <algorithm>

#include "board/GameActionManager.h"
#include "ads/AnalyticsManagerExtension.h"
#include "board/GameManager.h"
#include "engine/core/Log.h"
#include "frame/ApplicationManager.h"
#include "frame/Contains.h"
#include "frame/GameConfig.h"
#include "progression/LevelPlayerManager.h"
#include "state/PlayerData.h"
#include "ui/UIGameManager.h"
#include "engagement/MissionManagerExtension.h"

void GameActionManager::SetExp(int exp) {
    if (PlayerData::Level == GameConfig::_MaxLevel) return;
    PlayerData::Exp += exp;
    // A need of 0 or less means the level table has no row for this level: nothing to reach.
    if (Contains::ExpNeedReach > 0 && PlayerData::Exp >= Contains::ExpNeedReach) {
        PlayerData::Exp -= Contains::ExpNeedReach;
        LevelUp();
    }
    PlayerData::SaveExp();
    if (UIGameManager* hud = UIGameManager::Instance()) hud->UpdateTextExp();
}

void GameActionManager::LevelUp() {
    if (GameConfig::_MaxLevel <= 0) {
        engine::Log().warn("GameActionManager: no level table, the level stays {}", PlayerData::Level);
        return;
    }
    PlayerData::Level = std::clamp(PlayerData::Level + 1, 0, GameConfig::_MaxLevel);
    PlayerData::SaveLevel();
    if (UIGameManager* hud = UIGameManager::Instance()) hud->UpdateTextLevel();
    if (ApplicationManager* application = ApplicationManager::Instance()) application->LoadLevelParameter();
    if (GameManager* board = GameManager::Instance()) {
        board->InstanceBase();
        board->UpdateBaseActiveForEarning();
        board->UpdateFreeList();
    }
    if (LevelPlayerManager* panel = LevelPlayerManager::Instance()) panel->Init(PlayerData::Level);
    MissionManagerExtension::PostMissionEvent(this, MissionId::ReachLevel);
    AnalyticsManagerExtension::RecordLevelUp(this, PlayerData::Level);
}
