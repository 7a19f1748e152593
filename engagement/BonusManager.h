#pragma once
// The drifting bonus item and its offers. The item drifts back and forth across the
// sky above the track (FxMoving), carrying an offer drawn from BonusData that changes
// at every end of a pass. A tap on it either pays a little cash at once (FreeCash) or
// opens the bonus panel, which pays diamonds or more cash for a rewarded video. After
// any claim the item hides and comes back GameConfig::MaxTimeWaitingAppearCurrency
// seconds later with a new offer; the moment of the last claim is stored
// (PlayerData._LastTimeAppearBonusCurrency), so the wait survives a restart.
//
// Talks to: BonusData (offers), EarningManager (income per second of cash offers),
// ApplicationManager (dialog slot, no-ads alert, amount texts), AdManagerExtension
// (the rewarded video), GameManager (board touch lock, coin payout), GameActionManager
// (diamond flight, tap bursts), GameData (currency pictures), the action bus
// (SetStateInteractUI in, RefreshUIDiamonds out), the mission bus (GetBonus), analytics
// and sound. The board asks PostPositionBonusCoins on every press before a drag.
//
// Lifecycle: Awake registers the singleton and hides the panel; Start connects the
// buttons, subscribes to the bus and the drift's end-of-pass and starts the appear
// routine (the builder has set the fields by then); OnApplicationPause(false) restarts
// the appear routine; OnDestroy unsubscribes and frees the dialog slot.
#include <string>

#include "engagement/BonusData.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "engine/routine/Routine.h"
#include "frame/ActionParam.h"
#include "frame/IDialog.h"
#include "frame/Singleton.h"
#include "state/Helper.h"

class FxMoving;

namespace engine {
class Button;
class GameObject;
class SpriteRenderer;
class Text;
class Transform;
}  // namespace engine

struct Layout;
struct LayoutSchema;

class BonusManager : public Singleton<BonusManager>, public IDialog {
public:
    static constexpr float kShrinkSeconds = 0.2f;   // hide and show animations
    static constexpr float kShownScale = 1.2f;

    BonusManager() = default;
    BonusManager(const BonusManager&) = delete;
    BonusManager& operator=(const BonusManager&) = delete;

    // Creates the manager, its hidden panel under `canvas` (data/layouts/bonus.json) and
    // the drifting item in the world from `data` (data/bonus.json).
    static BonusManager* Build(engine::Transform* canvas, const Layout& layout, const BonusData* data);
    // What the panel needs of its layout.
    static const LayoutSchema& Schema();

    // The cash an offer of `quantity` seconds pays at an income of (p, u): at least one
    // coin a second at unit 0, in normal form.
    static void CashReward(double p, int u, int quantity, double& value, int& unit);
    // The tap rule: strictly inside the rectangle of width x height centred on `centre`.
    static bool IsInsideTapArea(engine::Vector3 centre, float width, float height, float x, float y);

    void Awake() override;
    void Start() override;
    // Back from a pause: the appear routine starts again from the stored time.
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    // The board's press at a world point: true when the bonus took it (no drag then).
    bool PostPositionBonusCoins(float x, float y, float z);
    // The panel's watch button: a rewarded video pays the offer, or the no-ads alert.
    void InteractWatchAdsForReward();
    // The panel's close button: tap sound, panel closed, nothing paid.
    void InteractClose();
    // Opens the panel for the current offer as the dialog.
    void EnableHud() override;
    // Closes the panel: board touch back, dialog slot released, panel hidden.
    void DisableHud() override;
    // Restarts the appear routine (hide, wait out the stored cool-down, show a new offer).
    void RefreshAppearBonusCurrency();
    // Pays an offer, stores the claim time, hides the item for the cool-down, closes
    // the panel and posts GetBonus.
    void OnWatchAdsCompleted(BonusId id, int quantity);

    // Queries for the autoplay and the tests.
    BonusId CurrentBonus() const { return _BonusCurrencyId; }
    bool IsTappable() const { return is_enabled_bonus_currency; }
    bool IsOpen() const { return IsEnable; }
    bool IsInteractReady() const { return IsReady; }
    // The item's world position now (where a tap takes it).
    engine::Vector3 GetPositionBonusCoins() const;
    // The amount the current offer shows (diamonds at unit 0, or cash).
    double Profit() const { return profit; }
    int ProfitUnit() const { return profit_unit; }

    // Designer (scene objects and data):
    engine::Ref<engine::GameObject> transform_hub_reward;    // the panel
    engine::Ref<engine::Text> label_value_get;               // the amount offered
    engine::Ref<engine::SpriteRenderer> icon_currency;       // currency badge on the item
    engine::Ref<engine::SpriteRenderer> icon_reward;         // the offer's picture on the item
    engine::Ref<FxMoving> fx_moving_bonus;                   // the drift
    engine::Ref<engine::SpriteRenderer> icon_currency_ui;    // currency picture on the panel
    const BonusData* _CurrencyData = nullptr;
    engine::Ref<engine::GameObject> transform_bonus_coins;   // the tappable item
    float width_bonus_currency = 1;                          // tap rectangle (world units)
    float height_bonus_currency = 1;
    engine::Ref<engine::Text> description_watch_ads;
    engine::Ref<engine::Text> label_bonus_reward;
    engine::Ref<engine::Button> button_watch_ads;            // calls InteractWatchAdsForReward
    engine::Ref<engine::Button> button_close;                // calls InteractClose

private:
    engine::Routine AppearBonusCurrency();
    // Draws a new offer and refreshes the item and the panel.
    void RollOffer();
    void UpdateReward();
    void HandleStateInteractUI(const ActionParam& param);
    void Subscribe();
    void Unsubscribe();

    BonusId _BonusCurrencyId = BonusId::None;  // the current offer
    bool is_enabled_bonus_currency = false;    // the item is shown and takes taps
    bool IsEnable = false;                     // the panel is open
    bool IsReady = true;                       // the interface takes taps
    engine::Vector3 position_bonus_coins;      // item position at the last accepted tap
    engine::RoutineHandle handle_appear_bonus_currency;
    double profit = 0;                         // amount the current offer shows
    int profit_unit = 0;
    Helper::TimePoint claim_moment_;           // the last claim of this run, to the frame
    std::string claim_stamp_;                  // and the stamp stored for it
    int moving_end_id = 0;                     // the drift's end-of-pass subscription
    bool subscribed_ = false;
};
