/*
 * Handles the presses of the HUD's panel buttons. Each handler first goes through BeginButton,
 * which ends the press while the HUD is locked, and then asks a controller singleton to open its
 * panel. The wheel, mission and booster buttons check the player's level in between. When a
 * controller is absent, some handlers tell the player through OpenAbsentPanel and the others
 * simply end.
 */
#include "ui/UIGameManager.h"

#include "ads/AnalyticsManagerExtension.h"
#include "engagement/MessageManagerExtension.h"
#include "engagement/MoreCashManager.h"
#include "engagement/TutorialManagerExtension.h"
#include "engagement/WheelLuckyManager.h"
#include "engine/core/Log.h"
#include "frame/ApplicationManager.h"
#include "frame/GameConfig.h"
#include "income/BoostManager.h"
#include "income/SpeedUpManager.h"
#include "online/InviteManager.h"
#include "progression/CocaManager.h"
#include "progression/DiamondManager.h"
#include "progression/ShopManager.h"
#include "ui/ApplicationLanguage.h"
#include "ui/SettingManager.h"
#include "ui/SoundManagerExtension.h"
#include "engagement/UIMissionManager.h"

// A caller must return at once on false, since the lock is checked nowhere else in these handlers.
// A null name still plays the sound but leaves out the touch record.
bool UIGameManager::BeginButton(const char* analyticsName) {
    if (!_IsInteractReady) return false;
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    if (analyticsName) RecordTouchButton(analyticsName);
    return true;
}

void UIGameManager::RecordTouchButton(const char* name) { AnalyticsManagerExtension::RecordTouchButton(this, name); }

// Panels that are not part of the game yet: the player is told, so the button is not dead.
void UIGameManager::OpenAbsentPanel(const char* controller) {
    // The log names the controller for the developer; the player sees only the translated message.
    engine::Log().debug("UIGameManager: no {} in the scene", controller);
    MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_description_coming_soon);
}

// Reached from the car shop, upgrade and speed-up buttons and from a completed quick-buy. It is
// posted each time, not just the first.
void UIGameManager::CompleteTutorialHowToPlay() {
    TutorialManagerExtension::PostCompletedTutorial(this, TutorialId::HowToPlayGame);
}

// Opens the shop's general view. Unlike OpenKittyShop it neither reports the tutorial step nor
// clears the shop badge.
void UIGameManager::OpenShop() {
    if (!BeginButton("find_shop")) return;
    if (ShopManager* shop = ShopManager::Instance()) shop->EnableHud();
}

void UIGameManager::OpenKittyShop() {
    if (!BeginButton("find_kitty_shop")) return;
    if (ShopManager* shop = ShopManager::Instance()) shop->EnableItemShop();
    CompleteTutorialHowToPlay();
    // Opening the shop counts as having seen the notice, so the badge goes out until
    // SetStateNoticeShop raises it again.
    SetStateNoticeShop(false);
}

void UIGameManager::OpenUpgradeShop() {
    if (!BeginButton("find_upgrade_shop")) return;
    if (ShopManager* shop = ShopManager::Instance()) shop->EnableEquipmentShop();
    CompleteTutorialHowToPlay();
    // Clears only the upgrade badge; the shop badge has its own button and stays as it is.
    SetStateNoticeEquipments(false);
}

void UIGameManager::OpenSpeedUp() {
    if (!BeginButton("find_speed_up")) return;
    if (SpeedUpManager* speedUp = SpeedUpManager::Instance()) speedUp->EnableHud();
    CompleteTutorialHowToPlay();
}

void UIGameManager::OpenTradeCoca() {
    if (!BeginButton("find_exchange")) return;
    if (CocaManager* exchange = CocaManager::Instance())
        exchange->EnableHud();
    else
        OpenAbsentPanel("CocaManager");
}

void UIGameManager::OpenDiamondsShop() {
    if (!BeginButton("find_diamonds")) return;
    if (DiamondManager* shop = DiamondManager::Instance())
        shop->EnableHud();
    else
        OpenAbsentPanel("DiamondManager");
}

void UIGameManager::OpenWheelLucky() {
    if (!BeginButton("find_wheel_lucky")) return;
    ApplicationManager* application = ApplicationManager::Instance();
    // True means the level is too low, and the press ends here. The sound and the touch record
    // have already happened, so refused presses are counted too.
    if (application && application->AlertLevelRequire(GameConfig::UnlockLuckyWheelLevel)) return;
    if (WheelLuckyManager* wheel = WheelLuckyManager::Instance())
        wheel->EnableWheelLuckyManager();
    else
        OpenAbsentPanel("WheelLuckyManager");
}

void UIGameManager::OpenMission() {
    if (!BeginButton("find_mission")) return;
    ApplicationManager* application = ApplicationManager::Instance();
    // The level is checked before the panel is looked up, so a player below it gets the level
    // alert and not the coming-soon message.
    if (application && application->AlertLevelRequire(GameConfig::UnlockMissionLevel)) return;
    if (UIMissionManager* missions = UIMissionManager::Instance())
        missions->EnableHud();
    else
        OpenAbsentPanel("UIMissionManager");
}

void UIGameManager::InteractBoostShop() {
    if (!BeginButton("find_boost_shop")) return;
    ApplicationManager* application = ApplicationManager::Instance();
    if (application && application->AlertLevelRequire(GameConfig::UnlockBoosterLevel)) return;
    // An absent booster panel ends the press without a message, unlike the wheel and mission
    // buttons.
    if (BoostManager* boosts = BoostManager::Instance()) boosts->EnableHud();
}

void UIGameManager::InteractMoreCash() {
    if (!BeginButton("find_more_cash")) return;
    if (MoreCashManager* moreCash = MoreCashManager::Instance()) moreCash->EnableHud();
}

void UIGameManager::OpenSettings() {
    if (!BeginButton("find_settings")) return;
    if (SettingManager* settings = SettingManager::Instance())
        settings->EnableHud();
    else
        OpenAbsentPanel("SettingManager");
}

// The result is not needed because nothing follows: an unlocked press gives the sound and the
// record only.
void UIGameManager::InteractFoodShop() { BeginButton("find_food_shop"); }

void UIGameManager::OpenInvition() {
    // The null name keeps the account entrances out of the touch records.
    if (!BeginButton(nullptr)) return;
    OpenAccountPage("OpenInvition");
}

void UIGameManager::OpenRedeem() {
    if (!BeginButton(nullptr)) return;
    // Logged after the lock check, so presses on a locked HUD are not counted. This event takes
    // the place of the usual touch record.
    AnalyticsManagerExtension::LogEvent("ClickCash");
    OpenAccountPage("OpenRedeem");
}

void UIGameManager::OpenGoogle() {
    if (!BeginButton(nullptr)) return;
    OpenAccountPage("OpenGoogle");
}

// The three account entrances share one controller and differ only in the page name, which is
// passed on unchanged.
void UIGameManager::OpenAccountPage(const char* page) {
    if (InviteManager* invite = InviteManager::Instance())
        invite->EnableHud(page);
    else
        OpenAbsentPanel("InviteManager");
}
