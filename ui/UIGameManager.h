#pragma once
// The head-up display over the board: coin, coca and diamond counters, the player level
// and its experience bar, the profit-per-second line, the quick-buy button, the buttons
// that open every panel (some locked below a player level), the shop / upgrade badges,
// the mission hint, the lucky-wheel icon and the running-bonus effects. Other
// controllers read its element positions as fly-in and tutorial targets.
//
// Talks to: ApplicationManager (texts, spending, alerts), PlayerData (balances, buy
// counts), GameData (catalogue, equipment, shop icons), EarningManager (profit line),
// ShopManager (panels, the quick purchase), FreeCarManager (offer when coins are short),
// GameActionManager (tap effect), the sound and the action bus (eight listeners).
// Panels that are absent from the scene are skipped.
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "engine/tween/TweenHandle.h"
#include "frame/ActionParam.h"
#include "frame/Singleton.h"

namespace engine {
class Button;
class ClipAnimation;
class GameObject;
class Image;
class ParticleEffect;
class SpriteRenderer;
class Text;
class Transform;
}  // namespace engine

struct Layout;
struct LayoutSchema;

class UIGameManager : public Singleton<UIGameManager> {
public:
    static constexpr float kExpFillSeconds = 0.2f;      // experience bar animation
    static constexpr float kShakeSeconds = 0.1f;        // quick-buy button shake
    static constexpr float kShakeStrength = 0.2f;
    static constexpr int kShakeVibrations = 10;
    static constexpr float kShakeRandomness = 90;       // degrees
    static constexpr float kWheelIconTurnSeconds = 6;   // one turn of the waiting wheel icon
    // The HUD's top bar element (kept out of the display's cut-out); others measure it.
    static constexpr std::string_view kTopBar = "TopBar";

    UIGameManager() = default;
    UIGameManager(const UIGameManager&) = delete;
    UIGameManager& operator=(const UIGameManager&) = delete;

    // Creates the HUD objects under `canvas` from its layout and returns the controller;
    // the designer fields are set before Start runs.
    static UIGameManager* Build(engine::Transform* canvas, const Layout& layout);
    // What the HUD needs of its layout: the elements it reads and its buttons' operations.
    static const LayoutSchema& Schema();

    // Interaction on, quick-buy at level 1, counters rendered, bus listeners in, mission hint.
    void Start() override;
    // Removes the bus listeners.
    void OnDestroy() override;

    // Panel buttons: silent while the HUD is locked; otherwise a tap sound, then the panel.
    void OpenShop();
    void OpenKittyShop();
    void OpenUpgradeShop();
    void OpenSpeedUp();
    void OpenTradeCoca();
    void OpenDiamondsShop();
    void OpenWheelLucky();     // refused below UnlockLuckyWheelLevel
    void OpenMission();        // refused below UnlockMissionLevel
    void InteractBoostShop();  // refused below UnlockBoosterLevel
    void InteractMoreCash();
    void OpenSettings();
    void InteractFoodShop();
    void OpenInvition();
    void OpenRedeem();
    void OpenGoogle();

    // Quick-buy: the press (not locked by the tutorial), the level sold, its price.
    void InteractBuyItems();
    void InitDataBuy(int level);
    void RefreshPriceBuy();
    void UpdatePriceBuy();
    void OnBuyCompleted();
    void OnIncreaseNumberTimeBuy();

    // The quick-buy price rule: base x (1 - discount) x coefficient^bought, normal form.
    static void GetPriceBuy(double base, int baseUnit, double discount, double coefficient, int bought,
                            double& price, int& priceUnit);
    // The car discount fraction: coefficient^upgrades / 100 once upgraded at least once, else 0.
    static double GetDiscountBuy(double upgradeCoefficient, int upgrades);

    // Refreshes (bus listeners and direct calls from other controllers).
    void UpdateTextCoins();
    void UpdateTextCoca();
    void UpdateTextDiamonds();
    void UpdateTextLevel();
    void UpdateTextExp();
    void UpdateTextProfitPerSec();
    void SetStateFxSpeedUp(bool on);
    void SetStateMoreCash(bool on);
    void SetStateFxXCoins(bool on);
    void EnableLuckyWheel();
    void DisableLuckyWheel();
    void SetStateNoticeShop(bool shown);
    void SetStateNoticeEquipments(bool shown);
    // The mission hint: aura and icon shown while a completed mission waits.
    void RefreshMissionHint();
    // A short shake of the diamond counter as a diamond lands.
    void FxShakeDiamonds();

    // World positions of HUD elements (fly-in and tutorial targets).
    engine::Vector3 GetPositionHubCoins() const;
    engine::Vector3 GetPositionHubDiamonds() const;
    engine::Vector3 GetPositionHubCoca() const;
    engine::Vector3 GetPositionHubExp() const;
    engine::Vector3 GetPositionShopButton() const;
    engine::Vector3 GetPositionEquipmentsButton() const;
    engine::Vector3 GetPositionSpeedUpButton() const;
    engine::Vector3 GetPositionTouchBox() const;

    bool IsInteractReady() const { return _IsInteractReady; }

    // Bus listeners.
    void HandleOnRefreshCoins(const ActionParam& param);
    void HandleOnRefreshCoca(const ActionParam& param);
    void HandleOnRefreshDiamonds(const ActionParam& param);
    void HandleStateInteractUi(const ActionParam& param);
    void HandleStateRefreshLanguage(const ActionParam& param);
    void HandleStateMissionComplete(const ActionParam& param);
    void HandleSpeedUp(const ActionParam& param);
    void HandleMoreCash(const ActionParam& param);

    // Designer (scene objects):
    engine::Ref<engine::Text> _TextCoins;
    engine::Ref<engine::Text> _TextCoca;
    engine::Ref<engine::Text> _TextDiamonds;
    engine::Ref<engine::Text> _TextLevel;
    engine::Ref<engine::Text> _TextExp;
    engine::Ref<engine::Image> _LevelProcess;        // experience fill bar
    engine::Ref<engine::Text> _TextProfitPerSec;
    engine::Ref<engine::Text> _TextBaseActive;       // running cars "n/max" (the board writes it)
    engine::Ref<engine::GameObject> transform_box;   // quick-buy button, shaken on press
    engine::Ref<engine::GameObject> transform_diamonds;
    engine::Ref<engine::GameObject> _TransformHubLevel;
    engine::Ref<engine::GameObject> _TransformHubDiamonds;
    engine::Ref<engine::GameObject> _TransformHubCoca;
    engine::Ref<engine::GameObject> _FxMissionAura;
    engine::Ref<engine::GameObject> icon_new_mission;
    engine::Ref<engine::ParticleEffect> FxMultiCoins;
    engine::Ref<engine::ParticleEffect> FxSpeedUp;
    engine::Ref<engine::ParticleEffect> FxX5Coins;
    engine::Ref<engine::GameObject> transform_icon_lucky_wheel;
    engine::Ref<engine::ClipAnimation> animation_control_icon_lucky_wheel;
    std::string animation_clip_icon_lucky_wheel = "icon_lucky_wheel_spin";
    engine::Ref<engine::GameObject> transform_speed_up_button;
    engine::Ref<engine::GameObject> transform_equipments_button;
    engine::Ref<engine::GameObject> transform_shop_button;
    engine::Ref<engine::GameObject> transform_notice_equipments;
    engine::Ref<engine::GameObject> transform_notice_shop;
    engine::Ref<engine::Text> item_price_buy;
    engine::Ref<engine::SpriteRenderer> item_icon;

    // Run-time:
    bool _IsInteractReady = true;     // false while the tutorial locks the HUD
    engine::Vector3 position_box;     // world position of item_price_buy, read at start
    int level_buying = 0;             // car level the quick-buy button sells
    float price_data = 0;             // catalogue price of level_buying
    int price_unit_data = 0;
    float price_buy_coefficient = 1;  // price growth per car bought
    double discount_prices = 0;       // discount fraction
    int number_buy_times = 0;         // cars of level_buying bought so far
    double price = 0;                 // current quick-buy price
    int price_unit = 0;

private:
    // The common opening of a panel button: false while locked; otherwise the tap sound
    // and the analytics record.
    bool BeginButton(const char* analyticsName);
    void RegisterListeners();
    void RemoveListeners();
    // Calls into controllers that are not part of the game yet; each logs and does nothing.
    void OpenAbsentPanel(const char* controller);
    // The account pages' cover (InviteManager) with `page`; says so when it is absent.
    void OpenAccountPage(const char* page);
    void CompleteTutorialHowToPlay();
    void PostMissionTapOnBox();
    bool IsHaveMissionCompleted() const;
    void RecordTouchButton(const char* name);

    bool listening_ = false;
    engine::TweenHandle iconTurning_;  // the wheel icon's turn while a spin waits
};
