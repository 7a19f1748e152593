#pragma once
// Offline earnings: when the board scene starts, the time since the game was last left
// (PlayerData::_LastTimeOnline, stored at every pause, quit and offline payout) is
// paid at the online income rate, capped and cut to the share the designer table gives
// for that long an absence. The welcome-back panel offers the coins plain, seven times
// after a rewarded video, or three times for 5 diamonds; the coins fly into the HUD's
// counter. While open it holds the application manager's dialog slot and the board
// ignores touches. The offer is computed once per scene start, never on a resume.
//
// Talks to: UIOfflineManager (its panel), OfflineData (the table), ApplicationManager
// (dialog slot, spending, alerts, amount texts), GameManager (touch lock),
// GameActionManager (coin flight, floating text), UIGameManager (the coin counter),
// AdManagerExtension (the video), the sound manager, PlayerData.
#include <string>

#include "engine/core/Object.h"
#include "frame/IDialog.h"
#include "frame/Singleton.h"

namespace engine {
class Transform;
}

class OfflineData;
class UIOfflineManager;
struct Layout;
struct LayoutSchema;

class OfflineManager : public Singleton<OfflineManager>, public IDialog {
public:
    OfflineManager() = default;
    OfflineManager(const OfflineManager&) = delete;
    OfflineManager& operator=(const OfflineManager&) = delete;

    // Creates the manager and its panel (hidden) under `canvas` from its layout
    // (data/layouts/offline.json); the table must outlive the scene.
    static OfflineManager* Build(engine::Transform* canvas, const Layout& layout, const OfflineData* data);
    // What the panel needs of its layout.
    static const LayoutSchema& Schema();

    void OnDestroy() override;

    // Computes the offer from the online rate and opens the panel; no panel when no
    // time counts (a clock set back, no table) or the rate is below one coin a second.
    void EnableOfflineProfit(double profitPerSec, int profitUnit);
    // The plain collect: closes the panel and pays the offer as it stands.
    void DisableOfflineManager();
    // The video: seven times the offer when watched, the no-video alert when none is ready.
    void WatchAdsForRevenue();
    void OnWatchAdsCompleted();
    // The diamonds: three times the offer for 5, the not-enough alert otherwise.
    void UseDiamondForRevenue();
    void OnBuyCompleted();

    // Takes the dialog slot and shows the panel.
    void EnableOfflineManager();
    // IDialog: shows the panel / collects and closes it (another panel taking the slot
    // pays the offer rather than losing it).
    void EnableHud() override;
    void DisableHud() override;
    // Pays the offer: a coin flight into the counter, or straight into the balance
    // without the effects; stores the moment as the last time online.
    void UpdateValueEarned();

    bool IsOpen() const { return _IsOpen; }
    // The time the offer pays for (the capped absence times its share), in seconds.
    double PaidSeconds() const { return paid_seconds; }

    engine::Ref<UIOfflineManager> _UiOfflineManager;  // designer: the panel
    const OfflineData* _OfflineData = nullptr;         // designer: the table
    double _RevenueOffline = 0;                         // the offer, an amount
    int _RevenueUnit = 0;

private:
    // Multiplies the offer, dims the video button, shows the amount and collects.
    void CollectMultiplied(double times);
    // The offer times `times` as "$" text.
    std::string RevenueText(double times) const;

    bool _IsOpen = false;
    bool _IsOffered = false;  // an offer waits to be collected
    double paid_seconds = 0;
};
