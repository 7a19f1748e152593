/*
 * Starts the game scene and carries the operations that other controllers share, from spending and
 * alerts to the save on leaving. Awake copies limits from the designer tables into GameConfig and
 * starts a clean-up loop that runs until OnDestroy clears _IsUpdate. Balances live in PlayerData:
 * IsMinusCurrency saves what it spends, while AddGold relies on a later save such as the one
 * StoreLeaving makes on pause or quit. SetDialog and UnSetDialog change the slot pointer and its
 * object handle together, and CurrentDialog reads the slot through both.
 */
#include "frame/ApplicationManager.h"

#include <cmath>
#include <stdexcept>

#include "ads/AdsManager.h"
#include "board/GameActionManager.h"
#include "engagement/MessageManagerExtension.h"
#include "engagement/MoreCashManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/Services.h"
#include "frame/ActionManagerExtension.h"
#include "frame/Contains.h"
#include "frame/GameConfig.h"
#include "frame/LocalNotification.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "ui/ApplicationLanguage.h"
#include "ui/StringExtensions.h"

namespace {

// The first-run tutorial's id in the tutorial table.
constexpr int kHowToPlayGame = 1;
// Used when the settings hold no "store_link"; OpenUrlStore fills {0}, so an identifier
// com.example.game ends the address with id=com.example.game.
constexpr const char* kDefaultStoreLink = "https://play.google.com/store/apps/details?id={0}";

}  // namespace

void ApplicationManager::Awake() {
    Singleton::Awake();
    // An instance that did not become the registered one stops here; going on, it would reset the
    // static IsGameReady and start a second clean-up loop.
    if (!IsRegisteredInstance()) return;

    // The maximum levels are copied once, so both tables must be filled before this object wakes,
    // and later changes to them do not reach GameConfig.
    GameConfig::InitConfig(_LevelData, _ItemNodeGroupData);
    // Read once: a change of the battery saver takes effect at the next start.
    engine::Time::SetTargetFrameRate(Contains::IsBatteryOn() ? FrameRateBatterySaver : FrameRate);
    // The engine reads a single pointer, so multi-touch is off already.
    engine::Services::Device().SetKeepScreenOn(true);
    // Must be true before the coroutine starts, because CleanUpLoop tests it first and would
    // otherwise end without a single run.
    _IsUpdate = true;
    IsGameReady = false;
    LoadLevelParameter();
    StartCoroutine(CleanUpLoop());
}

void ApplicationManager::OnDestroy() {
    _IsUpdate = false;
    Singleton::OnDestroy();
}

engine::Routine ApplicationManager::CleanUpLoop() {
    while (_IsUpdate) {
        // The wait comes first, so the first clean-up is due 30 seconds of game time after
        // start-up, and a pause, which sets the time scale to 0, holds the countdown.
        co_await engine::WaitForSeconds(CleanUpInterval);
        // The flag may have been cleared during the wait; without this second test one more
        // clean-up would run after OnDestroy.
        if (!_IsUpdate) break;
        CleanUp();
    }
}

void ApplicationManager::CleanUp() {
    // Assets are owned by value and freed with their owners; nothing is cached that
    // could go unreferenced, so the clean-up only counts its runs.
    ++cleanUpCount_;
    engine::Log().debug("ApplicationManager: clean-up {}", cleanUpCount_);
}

void ApplicationManager::OnApplicationPause(bool paused) {
    if (paused) {
        StoreLeaving();
        engine::Time::SetTimeScale(0);
    } else {
        engine::Time::SetTimeScale(1);
        LocalNotification::DisableRetentionNotification();
        // Lets the next pause or quit schedule the reminders again, now that the earlier ones are
        // cancelled.
        remindersScheduled_ = false;
    }
}

void ApplicationManager::OnApplicationQuit() { StoreLeaving(); }

void ApplicationManager::StoreLeaving() {
    // UTC keeps the stored time comparable when the device changes its time zone.
    PlayerData::_LastTimeOnline = Helper::GetUtcTimeString();
    PlayerData::SaveLastTimeOnline();
    // Idle payouts and plain credits change the balances without saving them.
    PlayerData::SaveCoins();
    PlayerData::SaveCoca();
    PlayerData::SaveDiamonds();
    // A quit after a pause keeps the reminders the pause scheduled rather than doubling them.
    if (!remindersScheduled_) LocalNotification::EnableRetentionNotification();
    remindersScheduled_ = true;
}

// Checks and pays in one call: a true answer for Diamonds, Coca or Cash means the price is already
// deducted, so it must not be used just to test whether something is affordable.
bool ApplicationManager::IsMinusCurrency(double value, int unit, CurrencyId id) {
    // A price that is not a number compares as affordable and would poison the
    // balance (or truncate to an undefined diamond count), so it is refused.
    const bool spendable = !std::isnan(value);
    switch (id) {
    case CurrencyId::Diamonds:
        if (!spendable) return false;
        // The unit is ignored for diamonds. With a price of 2.5, a balance of 2 is refused, while
        // a balance of 3 passes and drops by 2 to 1.
        if (Helper::IsSmaller(PlayerData::Diamonds, 0, value, 0)) return false;
        PlayerData::Diamonds -= static_cast<int>(value);
        PlayerData::SaveDiamonds();
        return true;
    case CurrencyId::Coca:
        if (!spendable || Helper::IsSmaller(PlayerData::Coca, PlayerData::CocaUnit, value, unit)) return false;
        // The balance is both the first operand and the destination, so its value and unit are
        // replaced together and stay a matching pair.
        Helper::MinusValue(PlayerData::Coca, PlayerData::CocaUnit, value, unit, PlayerData::Coca,
                           PlayerData::CocaUnit);
        PlayerData::SaveCoca();
        // Posted after the subtraction because listeners run before the post returns and would
        // otherwise read the old balance. The Diamonds and Cash cases post no refresh.
        ActionManagerExtension::PostActionEvent(this, ActionEnums::ActionID::RefreshUICoca);
        return true;
    case CurrencyId::Cash:
        if (!spendable || Helper::IsSmaller(PlayerData::Coins, PlayerData::CoinUnit, value, unit)) return false;
        Helper::MinusValue(PlayerData::Coins, PlayerData::CoinUnit, value, unit, PlayerData::Coins,
                           PlayerData::CoinUnit);
        PlayerData::SaveCoins();
        return true;
    case CurrencyId::Ads:
        // Nothing is deducted for an advertisement, and this answer does not tell whether one was
        // watched.
        return true;
    case CurrencyId::Lock:
        return false;
    }
    // Reached only by a value cast from outside the enum. With no default label above, compilers
    // can warn when a new CurrencyId lacks a case.
    throw std::out_of_range("id");
}

// True means blocked, so a caller stops on true. For a requirement of 5, a player at level 5 gets
// false and no message, and a player at level 4 gets the alert and true.
bool ApplicationManager::AlertLevelRequire(int level) {
    if (PlayerData::Level >= level) return false;
    MessageManagerExtension::ShowMessage(
        this, StringExtensions::Format(ApplicationLanguage::Text_description_require_level, std::to_string(level)));
    return true;
}

void ApplicationManager::AlertNoAdsAvailable() {
    MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_description_no_more_ads);
}

void ApplicationManager::AlertNoMorePark() {
    MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_description_no_more_park);
}

// The text shown is the one for a mission that is not complete.
void ApplicationManager::AlertCompletedMission() {
    MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_description_mission_not_complete);
}

void ApplicationManager::AlertNotEnoughCurrency(CurrencyId id) {
    switch (id) {
    case CurrencyId::Diamonds:
        MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_description_not_enough_diamonds);
        break;
    case CurrencyId::Coca:
        MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_description_not_enough_coca);
        break;
    case CurrencyId::Cash:
        MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_description_not_enough_cash);
        break;
    case CurrencyId::Lock:
        MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_description_locked);
        break;
    // IsMinusCurrency does not refuse an Ads price, so there is no shortage to report.
    case CurrencyId::Ads:
        break;
    }
}

IDialog* ApplicationManager::CurrentDialog() const {
    // The raw pointer cannot show that its object was destroyed, so the handle is asked first. A
    // dialog that is not a scene object has no such check and must stay alive until it leaves the
    // slot.
    if (dialogIsObject_ && !dialogObject_) return nullptr;
    return _IDialog;
}

void ApplicationManager::SetDialog(IDialog* dialog) {
    IDialog* previous = CurrentDialog();
    // The previous dialog closes before the flag and slot are set below; if its DisableHud calls
    // UnSetDialog, the new dialog's state is not wiped. Setting the same dialog again does not
    // close it.
    if (previous && previous != dialog) previous->DisableHud();
    IsDialogEnable = true;
    _IDialog = dialog;
    // A panel that is a scene object may be destroyed while it holds the slot; the
    // handle then reads as gone instead of leaving a dangling pointer.
    auto* object = dynamic_cast<engine::Object*>(dialog);
    // Kept apart from the handle because an empty handle alone could mean either a destroyed
    // object or a dialog that never was one.
    dialogIsObject_ = object != nullptr;
    dialogObject_ = object;
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowBanner();
}

void ApplicationManager::UnSetDialog(IDialog* dialog) {
    // A panel that closes after another took the slot must not evict the newcomer, and the null
    // test keeps a null argument from matching an empty slot.
    if (dialog && CurrentDialog() == dialog) {
        _IDialog = nullptr;
        dialogObject_.reset();
        dialogIsObject_ = false;
    }
    IsDialogEnable = false;
    AdsManager* ads = AdsManager::Instance();
    // Players still in the first-run tutorial get no interstitial when a dialog closes.
    if (ads && IsFirstTutorialCompleted()) ads->ShowInterstitial();
    if (ads) ads->HideBanner();
}

const std::string& ApplicationManager::GetUnit(int unit) const { return _Unit.GetExtensionWithIndex(unit); }

std::string ApplicationManager::AppendFromUnit(int value, int unit) const {
    return Helper::AppendAmount(_Unit, value, unit);
}

std::string ApplicationManager::AppendFromUnit(float value, int unit) const {
    return Helper::AppendAmount(_Unit, value, unit);
}

std::string ApplicationManager::AppendFromUnit(double value, int unit) const {
    return Helper::AppendAmount(_Unit, value, unit);
}

std::string ApplicationManager::AppendFromUnit(double value, int unit, int decimals) const {
    return Helper::AppendAmount(_Unit, value, unit, decimals);
}

std::string ApplicationManager::AppendFromCashUnit(double value, int unit) const {
    return Helper::AppendCashAmount(_Unit, value, unit);
}

std::string ApplicationManager::AppendFromCashUnit(double value, int unit, int decimals) const {
    return Helper::AppendCashAmount(_Unit, value, unit, decimals);
}

const std::string& ApplicationManager::GetPlayerCoinsText(double value, int unit) {
    // Fractions are ignored: after 12.3 in unit 1, a call with 12.9 in unit 1 returns the text
    // built for 12.3, and 13.0 rebuilds it. The returned reference is to the cache, so a caller
    // that keeps the text across calls must copy it.
    if (unit == _CoinsUnit && std::trunc(value) == std::trunc(_CoinsUpdate)) {
        return _CoinsText;
    }
    _CoinsText = AppendFromCashUnit(value, unit);
    _CoinsUpdate = value;
    _CoinsUnit = unit;
    return _CoinsText;
}

const std::string& ApplicationManager::GetPlayerCocaText(double value, int unit) {
    // Same rule as the coin text, with a separate cache so that the two counters do not evict each
    // other.
    if (unit == _CocaUnit && std::trunc(value) == std::trunc(_CocaUpdate)) {
        return _CocaText;
    }
    _CocaText = AppendFromUnit(value, unit);
    _CocaUpdate = value;
    _CocaUnit = unit;
    return _CocaText;
}

const engine::Sprite* ApplicationManager::GetIconReward(RewardId id) const { return _RewardIcon.GetIcon(id); }

int ApplicationManager::GetRandomItemReward() const {
    return _RandomReward.GetRandomItemLevel(PlayerData::LastLevelUnlocked);
}

int ApplicationManager::GetRandomItemTouchBox() const {
    return _RandomTouchBox.GetRandomItemLevel(PlayerData::LastLevelUnlocked);
}

// The positive test matters because 0 % 5 is also 0: levels 5 and 10 qualify, 0, -5 and 7 do not.
bool ApplicationManager::IsRateLevel(int level) { return level > 0 && level % 5 == 0; }

bool ApplicationManager::IsFirstTutorialCompleted() { return PlayerData::IsTutorialCompleted(kHowToPlayGame); }

// Nothing records that the prompt was shown, so calling this twice at level 10 asks twice; call it
// once for each level gained.
bool ApplicationManager::CheckPlayerLevelRate() {
    if (!IsFirstTutorialCompleted() || !IsRateLevel(PlayerData::Level)) return false;
    MessageManagerExtension::ShowRate(this, false);
    return true;
}

bool ApplicationManager::CheckUnlockLevelRate() {
    // Tests the highest car level instead of the player level, so both checks can ask for a prompt
    // independently.
    if (!IsFirstTutorialCompleted() || !IsRateLevel(PlayerData::LastLevelUnlocked)) return false;
    MessageManagerExtension::ShowRate(this, false);
    return true;
}

void ApplicationManager::LoadLevelParameter() {
    // ExpNeedReach is a copy, so this must run again whenever PlayerData::Level changes.
    Contains::ExpNeedReach = _LevelData.GetExpWithLevel(PlayerData::Level);
}

void ApplicationManager::AddGold(double value, int unit) {
    // The credit is stored by the next save of the coins, for example a Cash purchase or
    // StoreLeaving; a crash before that loses it.
    Helper::AddValue(PlayerData::Coins, PlayerData::CoinUnit, value, unit);
    ActionManagerExtension::PostActionEvent(this, ActionEnums::ActionID::RefreshUICoins);
}

void ApplicationManager::LevelUp() {
    if (GameActionManager* actions = GameActionManager::Instance()) actions->LevelUp();
}

void ApplicationManager::AddMultiRewardCoins(int time) {
    // The multiplier is changed before the refresh so that the refresh can pick up the new state.
    if (GameActionManager* actions = GameActionManager::Instance()) actions->SetMultiRewardCoins(time);
    if (MoreCashManager* moreCash = MoreCashManager::Instance()) moreCash->RefreshMultiRewardCoins();
}

void ApplicationManager::OpenUrlStore() {
    const std::string pattern = engine::Services::Settings().GetString("store_link", kDefaultStoreLink);
    // The result can be ignored because OpenUrl itself tells the player about a failure.
    OpenUrl(StringExtensions::Format(pattern, engine::Services::Device().ApplicationIdentifier()));
}

bool ApplicationManager::OpenUrl(const std::string& url) {
    if (engine::Services::Links().Open(url)) return true;
    MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_description_link_failed);
    return false;
}

void ApplicationManager::ClearPlayerData() { engine::Services::Preferences().DeleteAll(); }
