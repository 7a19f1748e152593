#pragma once
// The coin-to-coca exchange: a dialog opened from the HUD's coca counter where the player
// chooses a coca amount (one more, one less, the least, as much as the coins buy) and
// exchanges coins for it at a fixed rate (10,000 coins per coca in the shipped data).
// The field shows the amount in one colour while the coins cover it and in another when
// they do not; an exchange the coins do not cover is refused with the not-enough-cash
// alert. While open it holds the application manager's dialog slot and the board
// ignores touches.
//
// Talks to: UICocaManager (its view), PlayerData (coins and coca, saved at once),
// ApplicationManager (dialog slot, amount texts, alerts), GameManager (touch lock),
// the action bus (RefreshUICoins, RefreshUICoca).
#include "engine/core/Object.h"
#include "frame/IDialog.h"
#include "frame/Singleton.h"

namespace engine {
class Transform;
}

struct CocaExchangeData;
struct Layout;
struct LayoutSchema;
class UICocaManager;

class CocaManager : public Singleton<CocaManager>, public IDialog {
public:
    CocaManager() = default;
    CocaManager(const CocaManager&) = delete;
    CocaManager& operator=(const CocaManager&) = delete;

    // Creates the exchange (hidden) under `canvas` from its layout
    // (data/layouts/coca_exchange.json) at the rate and colours of `exchange`.
    static CocaManager* Build(engine::Transform* canvas, const Layout& layout, const CocaExchangeData& exchange);
    // What the exchange needs of its layout.
    static const LayoutSchema& Schema();

    // The slot is released if the exchange holds it.
    void OnDestroy() override;

    // IDialog: opens the exchange (slot, view, touch lock, amount reset by MinValue) /
    // closes it.
    void EnableHud() override;
    void DisableHud() override;

    // The coca amount: 1 when the coins cover one coca, else 0.
    void MinValue();
    // One less, never below 0.
    void MinusValue();
    // One more, even past what the coins cover.
    void PlusValue();
    // As much as the coins buy, fraction included.
    void MaxValue();
    // Exchanges the coins for the amount, saves both and refreshes the counters; refused
    // with the not-enough-cash alert when the coins do not cover it or it is 0.
    void ExchangeValue();

    bool IsOpen() const { return IsEnable; }
    double ExchangeAmount() const { return _ExchangeValue; }
    int ExchangeUnit() const { return _ExchangeUnit; }
    double CoinCost() const { return _Coin; }
    int CoinCostUnit() const { return _CoinUnit; }
    // The coins cover the amount chosen.
    bool IsAffordable() const;

    engine::Ref<UICocaManager> _UiCocaManager;  // designer: the view
    double _CoinExchange = 10000;               // designer: coins per coca (unit 0)

private:
    static constexpr int kMaxRoundingSteps = 16;  // of the max amount down to an affordable one

    // The coin cost of the amount.
    void ComputeCost();
    // The cost, and the field redrawn.
    void RefreshExchange();

    double _ExchangeValue = 0;  // the coca amount to receive
    int _ExchangeUnit = 0;
    double _Coin = 0;           // the coins it costs
    int _CoinUnit = 0;
    bool IsEnable = false;      // the exchange is open
};
