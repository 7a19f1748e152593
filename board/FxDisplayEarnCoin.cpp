// Coins paid with a floating text only: credited at once, saved by the next coin save.
#include <string>

#include "board/GameManager.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "state/Helper.h"
#include "state/Unit.h"
#include "state/PlayerData.h"

void GameManager::FxDisplayEarnCoin(double amount, int unit, float x, float y, float z) {
    ApplicationManager* application = ApplicationManager::Instance();
    FxDisplayGold(x, y, z,
                  application ? application->AppendFromCashUnit(amount, unit)
                              : Helper::AppendCashAmount(Unit{}, amount, unit));
    Helper::AddValue(PlayerData::Coins, PlayerData::CoinUnit, amount, unit);
    ActionManagerExtension::PostActionEvent(this, ActionEnums::ActionID::RefreshUICoins);
}
