/*
 * Drives one row that sells a stretch of income for diamonds. Init fills in the fixed parts from
 * the data, RefreshCash computes the payout and stores it in profit and profit_unit, and
 * InteractBuy hands over that stored amount. Init therefore has to come before RefreshCash, and
 * RefreshCash before a purchase.
 */
#include "income/BoostProperty.h"

#include <cmath>
#include <string>

#include "ads/AnalyticsManagerExtension.h"
#include "board/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "income/EarningManager.h"
#include "state/Helper.h"
#include "ui/ApplicationLanguage.h"
#include "ui/LayoutBuilder.h"
#include "ui/SoundManagerExtension.h"
#include "ui/StringExtensions.h"

namespace {

using Kind = LayoutKind;

// CreateRow looks the widgets up by these same names, so a rename has to be made in both places
// and in the layout.
constexpr LayoutSchema::Widget kWidgets[] = {
    {"description_jump_time", Kind::Text},
    {"description_value_coins", Kind::Text},
    {"icon", Kind::Picture},
    {"label_price_buy", Kind::Text},
};
constexpr LayoutSchema::Operation kOperations[] = {{"Buy"}};
constexpr LayoutSchema kSchema{kWidgets, kOperations};

}  // namespace

const LayoutSchema& BoostProperty::Schema() { return kSchema; }

engine::GameObject* BoostProperty::CreateRow(engine::Transform* parent, const Layout& layout) {
    engine::GameObject* row = engine::GameObject::Create("BoostRow", parent, false);
    BuiltLayout built(layout, row);
    auto* view = row->AddComponent<BoostProperty>();
    view->description_jump_time = built.Widget<engine::Text>("description_jump_time");
    view->description_value_coins = built.Widget<engine::Text>("description_value_coins");
    view->icon = built.Widget<engine::SpriteRenderer>("icon");
    view->button_buy = built.Bound("Buy");
    view->label_price_buy = built.Widget<engine::Text>("label_price_buy");
    return row;
}

void BoostProperty::Start() {
    engine::Ref<BoostProperty> self(this);
    if (engine::Button* button = button_buy.get())
        button->onClick = [self] {
            if (self) self->InteractBuy();
        };
}

void BoostProperty::Init(const BoostRow& row) {
    boost_property = row;
    time_jump_id = row.time_jump_id;
    price_buy = row.price_diamonds;
    if (engine::Text* text = description_jump_time.get()) text->SetText(TimeJump::GetDescription(time_jump_id));
    if (engine::SpriteRenderer* picture = icon.get()) picture->sprite = row.icon;
    if (engine::Text* text = label_price_buy.get()) text->SetText(std::to_string(price_buy));
}

void BoostProperty::GetPayout(double rate, int rateUnit, double seconds, double& payout, int& payoutUnit) {
    // Only unit 0 is raised: 0.4 at unit 0 becomes 1, while 0.4 at unit 1 stays, being 400 coins.
    if (rateUnit == 0 && std::trunc(rate) == 0) rate = 1;
    Helper::GetCashWithTime(payout, payoutUnit, rate, rateUnit, seconds);
}

void BoostProperty::RefreshCash() {
    // With no EarningManager the rate is zero, which GetPayout turns into one coin per second.
    const EarningManager* earning = EarningManager::Instance();
    GetPayout(earning ? earning->ProfitPerSec() : 0, earning ? earning->ProfitUnit() : 0,
              TimeJump::GetSeconds(time_jump_id), profit, profit_unit);
    const ApplicationManager* application = ApplicationManager::Instance();
    // The payout is already stored by now, so a row lacking its text still pays the right amount.
    if (engine::Text* text = description_value_coins.get(); text && application)
        text->SetText(StringExtensions::Format(ApplicationLanguage::Text_label_get,
                                               application->AppendFromCashUnit(profit, profit_unit)));
}

void BoostProperty::InteractBuy() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    ApplicationManager* application = ApplicationManager::Instance();
    if (!application) return;
    // Payment comes first: a refusal shows the alert and returns before coins, refresh event or
    // analytics.
    if (!application->IsMinusCurrency(price_buy, 0, CurrencyId::Diamonds)) {
        application->AlertNotEnoughCurrency(CurrencyId::Diamonds);
        return;
    }
    // Uses the amount fixed by the last RefreshCash, so the player gets what the row displayed
    // even if income has changed since.
    if (GameManager* board = GameManager::Instance()) board->FxEarnCoin(profit, profit_unit, 0, 0, 0);
    ActionManagerExtension::PostActionEvent(this, ActionEnums::ActionID::RefreshUIDiamonds);
    // A jump with an empty analytics name is sold as usual but not recorded.
    const std::string name = TimeJump::GetAnalyticsName(time_jump_id);
    if (!name.empty()) AnalyticsManagerExtension::RecordTouchButton(this, name);
}
