// Coins paid with a flight to the HUD coin counter: credited when the pieces land.
// Without the action-effect controller the coins are credited and saved at once.
#include <string>

#include "board/GameActionManager.h"
#include "board/GameManager.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "state/Helper.h"
#include "state/Unit.h"
#include "state/PlayerData.h"

namespace {

std::string CashText(double amount, int unit) {
    if (ApplicationManager* application = ApplicationManager::Instance())
        return application->AppendFromCashUnit(amount, unit);
    return Helper::AppendCashAmount(Unit{}, amount, unit);
}

}  // namespace

void GameManager::FxEarnCoin(double amount, int unit, float x, float y, float z) {
    GameActionManager* actions = GameActionManager::Instance();
    if (!actions) {
        Helper::AddValue(PlayerData::Coins, PlayerData::CoinUnit, amount, unit);
        PlayerData::SaveCoins();
        ActionManagerExtension::PostActionEvent(this, ActionEnums::ActionID::RefreshUICoins);
        return;
    }
    actions->InstanceFxCoins(engine::Vector3{x, y, z}, actions->GetPositionHubCoins(), amount, unit);
    actions->FxDisplayGold(x, y, z, "+" + CashText(amount, unit));
}
