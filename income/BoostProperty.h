#pragma once
// One row of the boost panel: a time jump, what it pays now and its diamond price,
// with the button that buys it. The payout is worked out when the panel opens and
// stays until it opens again; a jump may be bought any number of times.
//
// Talks to: EarningManager (the income per second), ApplicationManager (spending,
// alerts, amount texts), GameManager (the coins fly to the HUD's counter), the action
// bus (RefreshUIDiamonds), analytics, the sound manager.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "income/BoostData.h"

namespace engine {
class Button;
class GameObject;
class SpriteRenderer;
class Text;
class Transform;
}  // namespace engine

struct Layout;
struct LayoutSchema;

class BoostProperty : public engine::Component {
public:
    // A row (inactive) with its widgets from data/layouts/boost_row.json; the template
    // of pool InteractBoostView.
    static engine::GameObject* CreateRow(engine::Transform* parent, const Layout& layout);
    static const LayoutSchema& Schema();

    // Connects the buy button.
    void Start() override;

    // Takes the jump, its icon and its price; shows the description, icon and price.
    void Init(const BoostRow& row);
    // Works out the payout from the income now and shows it.
    void RefreshCash();
    // The buy button: pays the price in diamonds, then the coins fly in.
    void InteractBuy();

    // The payout of `seconds` of income at (rate, unit) per second: a rate below one
    // coin at unit 0 counts as one coin per second, so a new player's jump pays something.
    static void GetPayout(double rate, int rateUnit, double seconds, double& payout, int& payoutUnit);

    engine::Ref<engine::Text> description_jump_time;    // designer: which jump
    engine::Ref<engine::Text> description_value_coins;  // designer: what it pays
    engine::Ref<engine::SpriteRenderer> icon;           // designer
    engine::Ref<engine::Button> button_buy;             // designer: calls InteractBuy
    engine::Ref<engine::Text> label_price_buy;          // designer: the price

    int time_jump_id = -1;  // a TimeJumpId value
    int price_buy = 0;      // diamonds
    double profit = 0;      // the payout, an amount
    int profit_unit = 0;
    BoostRow boost_property;  // the data row
};
