// The first-run script, the pointer steps it is made of and the idle hints.
#include <array>
#include <utility>

#include "board/GameManager.h"
#include "engagement/TutorialManager.h"
#include "engine/core/Random.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "frame/GameConfig.h"
#include "income/GameMovingManager.h"
#include "income/SpeedUpManager.h"
#include "progression/ShopManager.h"
#include "progression/UIItemView.h"
#include "state/PlayerData.h"
#include "state/Vector.h"
#include "ui/ApplicationLanguage.h"
#include "ui/LanguageEnums.h"
#include "ui/UIGameManager.h"

using ActionEnums::ActionID;

namespace {

// The hints the idle loop draws from, each as likely as the others.
constexpr std::array<TutorialId, 4> kIdleHints = {TutorialId::HowToTouchBox, TutorialId::HowToMerge,
                                                  TutorialId::HowToEarningCoins, TutorialId::HowToSpin};

const char* const kWelcome = "Text_description_welcome_racer";
const char* const kRacing = "Text_description_racing";
const char* const kRacingII = "Text_description_racing_II";
const char* const kGoGo = "Text_description_go_go";
const char* const kMergeText = "Text_description_tutorial_merge";
const char* const kEarningText = "Text_description_tutorial_earning";
const char* const kUpgradeText = "Text_description_tutorial_upgrade";
const char* const kSpeedUpText = "Text_description_tutorial_speed_up";
const char* const kStartGameText = "Text_description_tutorial_start_game";

// The texts of one message sequence (a function, not a braced list in the coroutine:
// GCC 12 cannot keep one alive across a suspension).
std::vector<std::string> Texts(const char* first, const char* second = nullptr, const char* third = nullptr,
                               const char* fourth = nullptr) {
    // Null arguments are left out: Texts(kMergeText) gives a list of one, the welcome call a list
    // of four.
    std::vector<std::string> texts;
    for (const char* text : {first, second, third, fourth})
        if (text) texts.emplace_back(text);
    return texts;
}

// The board's position queries are checked against this marker before the hand is placed; a step
// that gets it ends without showing the hand.
bool IsNull(engine::Vector3 position) { return position == Vector::Vector3Null; }

}  // namespace

// Runs the first-run steps strictly one after another. A step that finds the board or HUD unfit
// for it returns early, so the script moves on instead of waiting for an action the player cannot
// do.
engine::Routine TutorialManager::HowToPlayGame() {
    TopUpCoins(false);
    co_await ShowMessages(Texts(kWelcome, kRacing, kRacingII, kGoGo));
    // Two box steps come before the merge, because Merge needs two positions from the board and
    // ends at once with fewer.
    co_await TouchBox(true);
    co_await TouchBox(true);
    // Skipped when a car is already on the track, since the player has then got ahead of these two
    // lessons.
    if (!IsMovingCars()) {
        co_await ShowMessages(Texts(kMergeText));
        co_await Merge(true);
        co_await ShowMessages(Texts(kEarningText));
        co_await EarningCoins(true);
    }
    // Asked again rather than kept from above, because the earning step or the player may have
    // changed the answer meanwhile.
    if (IsMovingCars()) {
        co_await engine::WaitForSeconds(kBringBackSeconds);
        co_await TouchItemBack(true);
    }
    co_await TouchBox(true);
    co_await TouchBox(true);
    if (!IsMovingCars()) {
        co_await Merge(true);
        // Asked once more after the merge: a car sent out during that step makes the second merge
        // and the earning step needless.
        if (!IsMovingCars()) {
            co_await Merge(true);
            co_await EarningCoins(true);
        }
    }
    co_await ShowMessages(Texts(kUpgradeText));
    co_await UpgradeItems();
    co_await ShowMessages(Texts(kSpeedUpText));
    co_await SpeedUp();
    co_await ShowMessages(Texts(kStartGameText));
    co_await TouchBox(true);
    CompleteHowToPlay();
}

// Called after the last step of the script. Without an ApplicationLanguage the language stays as
// it is, but the tutorial is still marked as completed.
void TutorialManager::CompleteHowToPlay() {
    // The script ran in the first-start language; from now on the player reads their own.
    if (ApplicationLanguage* language = ApplicationLanguage::Instance())
        language->ChangeLanguage(LanguageEnums::GetLanguageDevice());
    OnCompletedTutorial();
}

// A step started on its own (not by the script): no locks; the id is given back at
// the end unless another tutorial took its place meanwhile.
engine::Routine TutorialManager::RunSingleStep(TutorialId id) {
    co_await RunStep(id, false);
    if (_TutorialId == static_cast<std::int32_t>(id)) _TutorialId = 0;
}

// Shared by single steps and idle hints. SpeedUp and UpgradeItems take no lock flag, as they wait
// for a plain tap in either case. An id without a case finishes at once, so the caller can release
// it.
engine::Routine TutorialManager::RunStep(TutorialId id, bool locked) {
    switch (id) {
        case TutorialId::HowToTouchBox: co_await TouchBox(locked); break;
        case TutorialId::HowToMerge: co_await Merge(locked); break;
        case TutorialId::HowToEarningCoins: co_await EarningCoins(locked); break;
        case TutorialId::HowToTouchItemBack: co_await TouchItemBack(locked); break;
        case TutorialId::HowToSpeedUp: co_await SpeedUp(); break;
        case TutorialId::HowToUpgradeItems: co_await UpgradeItems(); break;
        default: break;
    }
}

// MessageSequence lowers the flag as its last act, so the step after this one starts with the UI
// and the board unlocked.
engine::Routine TutorialManager::ShowMessages(std::vector<std::string> keys) {
    ExecuteMessage(std::move(keys));
    while (_IsShowingMessage) co_await engine::NextFrame();
}

// Lets open dialogs close, then pauses for a moment. With waitWhileDialog it checks again after
// the pause, so a dialog opened during it is also waited for. TouchItemBack, UpgradeItems and
// SpeedUp pass false and go on after the pause even if one has opened.
engine::Routine TutorialManager::Prologue(bool waitWhileDialog) {
    while (IsDialogOpen()) co_await engine::NextFrame();
    co_await engine::WaitForSeconds(kPrologueSeconds);
    if (!waitWhileDialog) co_return;
    while (IsDialogOpen()) co_await engine::NextFrame();
}

// A locked step ends when IsPostCompleted is set, an unlocked one on a tap anywhere. Both flags
// are cleared right before the wait, so an earlier action or tap cannot end it. There is no
// timeout, so whatever reports the action or the tap must set its flag.
engine::Routine TutorialManager::WaitForPlayer(bool locked) {
    if (locked) {
        IsPostCompleted = false;
        waiting_for_player_ = true;
        while (!IsPostCompleted) co_await engine::NextFrame();
    } else {
        // Taps during this delay do not count, which keeps the hand on screen for at least this
        // long.
        co_await engine::WaitForSeconds(kUnlockedWaitSeconds);
        IsTapAnyWhere = false;
        waiting_for_player_ = true;
        while (!IsTapAnyWhere) co_await engine::NextFrame();
    }
    waiting_for_player_ = false;
}

engine::Routine TutorialManager::TouchBox(bool locked) {
    co_await Prologue(true);
    GameManager* board = GameManager::Instance();
    UIGameManager* hud = UIGameManager::Instance();
    // Without a free slot there is no room for a box. The step leaves before it locks input or
    // shows the hand, so there is nothing to undo.
    if (!board || !hud || !board->IsFreeIndexGrid()) co_return;
    if (locked) {
        SetStateInteractUI(false);
        SetStateInteractGame(false);
    }
    SetHandPress(hud->GetPositionTouchBox());
    co_await WaitForPlayer(locked);
    if (locked) {
        co_await engine::WaitForSeconds(kBoxesAfterBuySeconds);
        // The board is fetched again because the pointer from before the waits may no longer be
        // valid.
        if (GameManager* current = GameManager::Instance()) current->ForceUnlockAllBoxes();
        SetStateInteractUI(true);
        SetStateInteractGame(true);
    }
    DisableHand();
}

// Shows the hand moving from one item to another that it can merge with. The boxes are unlocked
// before the board is asked for the pair, so the answer reflects the unlocked state.
engine::Routine TutorialManager::Merge(bool locked) {
    co_await Prologue(true);
    GameManager* board = GameManager::Instance();
    if (!board) co_return;
    board->ForceUnlockAllBoxes();
    const std::vector<engine::Vector3> pair = board->GetRandomFreeToUseItemNode();
    // The hand needs a start and an end, so a shorter list ends the step before the UI is locked.
    if (pair.size() < 2) co_return;
    // Unlike TouchBox, this locks the UI alone and leaves the board's input as it was, since the
    // player has to drag an item there.
    if (locked) SetStateInteractUI(false);
    SetHandMoving(pair[0], pair[1]);
    co_await WaitForPlayer(locked);
    if (locked) SetStateInteractUI(true);
    DisableHand();
}

// Shows the hand moving from a free car to the start line. It ends early when the board reports
// its maximum of active cars or has no free car to point at.
engine::Routine TutorialManager::EarningCoins(bool locked) {
    co_await Prologue(true);
    GameManager* board = GameManager::Instance();
    if (!board || board->IsMaxBaseActive()) co_return;
    board->ForceUnlockAllBoxes();
    const engine::Vector3 car = board->GetPositionFreeItemNode();
    if (IsNull(car)) co_return;
    if (locked) SetStateInteractUI(false);
    SetHandMoving(car, board->GetPositionStartLine());
    co_await WaitForPlayer(locked);
    if (locked) SetStateInteractUI(true);
    DisableHand();
}

// Points at a slot whose car is out on the track. With no such slot the position is the null
// marker and the step ends with no lock taken.
engine::Routine TutorialManager::TouchItemBack(bool locked) {
    co_await Prologue(false);
    GameManager* board = GameManager::Instance();
    if (!board) co_return;
    board->ForceUnlockAllBoxes();
    const engine::Vector3 slot = board->GetPositionBusyItemNode();
    if (IsNull(slot)) co_return;
    if (locked) SetStateInteractUI(false);
    SetHandPress(slot);
    co_await WaitForPlayer(locked);
    if (locked) SetStateInteractUI(true);
    DisableHand();
}

// Leads the player in two taps: first the shop button, then the upgrade button inside the shop.
// The first wait ends on a tap anywhere, so the code then checks whether the shop really opened
// and drops the second half if it did not.
engine::Routine TutorialManager::UpgradeItems() {
    co_await Prologue(false);
    UIGameManager* hud = UIGameManager::Instance();
    if (!hud) co_return;
    SetHandPress(hud->GetPositionShopButton());
    co_await WaitForPlayer(false);
    bool open = ShopManager::IsEnabledItemShop;
    if (!open) {
        // The panel may need a moment after the tap, so a closed shop gets one second look before
        // the step gives up on it.
        co_await engine::WaitForSeconds(kPanelCheckSeconds);
        open = ShopManager::IsEnabledItemShop;
    }
    ShopManager* shop = ShopManager::Instance();
    // Each link may be missing, and a gap anywhere leaves upgrade null, which skips the second
    // pointer instead of following a null.
    UIItemView* view = shop ? shop->cat_shop_view.get() : nullptr;
    engine::Button* upgrade = view ? view->interact_upgrade_items.get() : nullptr;
    if (open && upgrade) {
        // The upgrade is paid in coins: the step makes sure the player can pay it.
        TopUpCoins(true);
        SetHandPress(upgrade->transform()->position());
        co_await WaitForPlayer(false);
    }
    DisableHand();
}

// Follows the same two-tap path as UpgradeItems, with the speed-up panel and its diamond button.
engine::Routine TutorialManager::SpeedUp() {
    co_await Prologue(false);
    UIGameManager* hud = UIGameManager::Instance();
    if (!hud) co_return;
    SetHandPress(hud->GetPositionSpeedUpButton());
    co_await WaitForPlayer(false);
    bool open = SpeedUpManager::IsEnabled;
    if (!open) {
        co_await engine::WaitForSeconds(kPanelCheckSeconds);
        open = SpeedUpManager::IsEnabled;
    }
    SpeedUpManager* speedUp = SpeedUpManager::Instance();
    if (open && speedUp) {
        // Adds the full price rather than the difference. With a price of 5 and 3 diamonds the
        // balance becomes 8, so the purchase is covered and the 3 are kept.
        if (PlayerData::Diamonds < GameConfig::_DiamondBuySpeedUp) {
            PlayerData::Diamonds += GameConfig::_DiamondBuySpeedUp;
            PlayerData::SaveDiamonds();
            ActionManagerExtension::PostActionEvent(this, ActionID::RefreshUIDiamonds);
        }
        SetHandPress(speedUp->GetPositionSpeedUpWithDiamonds());
        co_await WaitForPlayer(false);
    }
    DisableHand();
}

// Waits for a running tutorial to end, then counts seconds until a hint is due. While a hint runs
// the loop is suspended in RunStep, so that time is not counted. Clearing IsAutoTutorials ends the
// loop at its next check.
engine::Routine TutorialManager::IdleHints() {
    while (_TutorialId != 0) co_await engine::NextFrame();
    while (IsAutoTutorials) {
        co_await engine::WaitForSeconds(1);
        _TimeRecall += 1;
        if (_TimeRecall < _TimeForRecallBack) continue;
        // Reset before the check for a running tutorial, so a hint that comes due during one is
        // dropped and the full wait starts over.
        _TimeRecall = 0;
        if (_TutorialId != 0) continue;
        // The four hints have the indexes 0 to 3, so the upper bound of 4 must stay exclusive.
        const TutorialId hint = kIdleHints[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(kIdleHints.size())))];
        _TutorialId = static_cast<std::int32_t>(hint);
        co_await RunStep(hint, false);
        // Released only if the id is still this hint's; a tutorial that took over meanwhile keeps
        // its own.
        if (_TutorialId == static_cast<std::int32_t>(hint)) _TutorialId = 0;
    }
}

// The first top-up sets the coins to exactly 1000; the shop step's adds 1000.
void TutorialManager::TopUpCoins(bool add) {
    // A non-zero CoinUnit or a balance of 1000 and more is left alone. From 250 coins, add = false
    // gives 1000 and add = true gives 1250.
    if (PlayerData::CoinUnit != 0 || PlayerData::Coins >= kCoinsTopUp) return;
    PlayerData::Coins = add ? PlayerData::Coins + kCoinsTopUp : kCoinsTopUp;
    PlayerData::SaveCoins();
    ActionManagerExtension::PostActionEvent(this, ActionID::RefreshUICoins);
}

// The track's own answer is preferred. Without a GameMovingManager the board's count of active
// cars decides, and with neither the answer is no.
bool TutorialManager::IsMovingCars() const {
    if (GameMovingManager* track = GameMovingManager::Instance()) return track->IsMovingCars();
    GameManager* board = GameManager::Instance();
    return board && board->_NumberBaseActive > 0;
}

// A missing ApplicationManager counts as no dialog, so the waiting loops end instead of hanging.
bool TutorialManager::IsDialogOpen() {
    ApplicationManager* application = ApplicationManager::Instance();
    return application && application->IsDialogEnable;
}
