#include "progression/CocaManager.h"

#include <cmath>

#include "board/GameManager.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "frame/CurrencyId.h"
#include "progression/UICocaManager.h"
#include "state/Helper.h"
#include "state/PlayerData.h"

void CocaManager::OnDestroy() {
    if (ApplicationManager* application = ApplicationManager::Instance())
        if (application->CurrentDialog() == this) application->UnSetDialog(this);
    Singleton<CocaManager>::OnDestroy();
}

void CocaManager::EnableHud() {
    if (ApplicationManager* application = ApplicationManager::Instance()) application->SetDialog(this);
    if (UICocaManager* view = _UiCocaManager.get()) view->Show();
    if (GameManager* board = GameManager::Instance()) board->DisableTouch();
    IsEnable = true;
    MinValue();
}

void CocaManager::DisableHud() {
    const bool wasOpen = IsEnable;
    IsEnable = false;
    if (UICocaManager* view = _UiCocaManager.get()) view->Hide();
    if (GameManager* board = GameManager::Instance()) board->EnableTouch();
    ApplicationManager* application = ApplicationManager::Instance();
    // Releasing a slot the exchange does not hold would clear another panel's open flag.
    if (application && (wasOpen || application->CurrentDialog() == this)) application->UnSetDialog(this);
}

bool CocaManager::IsAffordable() const {
    return Helper::IsEqualOrSmaller(PlayerData::Coins, PlayerData::CoinUnit, _Coin, _CoinUnit);
}

void CocaManager::MinValue() {
    const bool one = Helper::IsEqualOrSmaller(PlayerData::Coins, PlayerData::CoinUnit, _CoinExchange, 0);
    _ExchangeValue = one ? 1 : 0;
    _ExchangeUnit = 0;
    RefreshExchange();
}

void CocaManager::MinusValue() {
    Helper::MinusValue(_ExchangeValue, _ExchangeUnit, 1, 0, _ExchangeValue, _ExchangeUnit);
    RefreshExchange();
}

void CocaManager::PlusValue() {
    Helper::AddValue(_ExchangeValue, _ExchangeUnit, 1, 0);
    RefreshExchange();
}

void CocaManager::MaxValue() {
    Helper::GetTimesValue(PlayerData::Coins, PlayerData::CoinUnit, _CoinExchange, 0, _ExchangeValue, _ExchangeUnit);
    ComputeCost();
    // The quotient times the rate can come out a rounding step above the coins it came
    // from (a balance of 123456.789K), which would make "as much as the coins buy"
    // unaffordable: the amount steps down to the last value the coins cover.
    for (int step = 0; step < kMaxRoundingSteps && _ExchangeValue > 0 && !IsAffordable(); ++step) {
        _ExchangeValue = std::nextafter(_ExchangeValue, 0.0);
        ComputeCost();
    }
    RefreshExchange();
}

void CocaManager::ExchangeValue() {
    ApplicationManager* application = ApplicationManager::Instance();
    // Nothing to receive, or coins that do not cover it: the player is told why.
    if (!(_ExchangeValue > 0) || !IsAffordable()) {
        if (application) application->AlertNotEnoughCurrency(CurrencyId::Cash);
        return;
    }
    Helper::MinusValue(PlayerData::Coins, PlayerData::CoinUnit, _Coin, _CoinUnit, PlayerData::Coins,
                       PlayerData::CoinUnit);
    Helper::AddValue(PlayerData::Coca, PlayerData::CocaUnit, _ExchangeValue, _ExchangeUnit);
    MinValue();
    PlayerData::SaveCocaExact();
    PlayerData::SaveCoins();
    ActionManagerExtension::PostActionEvent(this, ActionEnums::ActionID::RefreshUICoins);
    ActionManagerExtension::PostActionEvent(this, ActionEnums::ActionID::RefreshUICoca);
}

void CocaManager::ComputeCost() {
    Helper::GetRealExchangeCoins(_Coin, _CoinUnit, _ExchangeValue, _ExchangeUnit, _CoinExchange, 0);
}

void CocaManager::RefreshExchange() {
    ComputeCost();
    UICocaManager* view = _UiCocaManager.get();
    ApplicationManager* application = ApplicationManager::Instance();
    if (!view || !application) return;
    view->ShowExchange(application->AppendFromUnit(_ExchangeValue, _ExchangeUnit),
                       application->AppendFromCashUnit(_Coin, _CoinUnit), IsAffordable());
}
