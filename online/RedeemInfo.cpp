/*
 * Fills the form for one tier and carries out its submit. init keeps the price and the closing
 * action that redeem reads later, so it has to run before the submit button is used. redeem writes
 * nothing until its last check has passed.
 */
#include "online/RedeemInfo.h"

#include <regex>

#include "ads/AnalyticsManagerExtension.h"
#include "engagement/MessageManagerExtension.h"
#include "ui/StringExtensions.h"
#include "online/RedeemManagerData.h"
#include "state/DataHelper.h"
#include "ui/ApplicationLanguage.h"

namespace {

// RedeemManager::getTicket reads the same key; the two must stay equal or the panel would show
// another count than the one charged.
const std::string kKeyTicket = "Ticket";

}  // namespace

void RedeemInfo::init(const std::string& label, int price, const std::string& kind, std::function<void()> onBack) {
    if (engine::Text* text = money.get())
        text->SetText(StringExtensions::Format(ApplicationLanguage::Text_label_redeem_cash, label));
    if (engine::Text* text = ticket.get()) text->SetText(std::to_string(price));
    if (engine::InputField* field = email.get()) {
        // One form serves all tiers, so entries from an earlier opening are removed.
        field->text.clear();
        field->placeholder = ApplicationLanguage::Text_label_email_hint;
    }
    if (engine::InputField* field = phone.get()) {
        field->text.clear();
        field->placeholder = ApplicationLanguage::Text_label_phone_hint;
    }
    ticketCount = price;
    type = kind;
    back = std::move(onBack);
    if (engine::SpriteRenderer* picture = img.get()) picture->sprite = kind == "cash" ? cash : card;
}

bool RedeemInfo::IsEmail(const std::string& address) {
    // Built once, on the first call. The anchors make the search cover the whole address, not a
    // part of it.
    static const std::regex pattern("^[a-zA-Z0-9_-]+@[a-zA-Z0-9_-]+(.[a-zA-Z0-9_-]+)+$", std::regex::ECMAScript);
    return std::regex_search(address, pattern);
}

std::string RedeemInfo::EventName(int price) {
    // Integer division drops a part dollar: 45000 / 30000 gives 1, hence "Gem1wRedeem".
    return "Gem" + std::to_string(price / RedeemManagerData::kGemsPerDollar) + "wRedeem";
}

void RedeemInfo::redeem() {
    const int gems = DataHelper::GetInt(kKeyTicket, 0);
    // A count equal to the price is enough and leaves 0.
    if (gems < ticketCount) {
        MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_description_not_sufficient_gem);
        return;
    }
    const std::string address = email ? email->text : std::string();
    if (!IsEmail(address)) {
        MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_description_email_invalid);
        return;
    }
    const std::string number = phone ? phone->text : std::string();
    if (number.empty()) {
        MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_description_phone_null);
        return;
    }
    DataHelper::SetInt(kKeyTicket, gems - ticketCount);
    AnalyticsManagerExtension::LogEvent(EventName(ticketCount), {{"email", address}, {"phone", number}});
    MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_description_redeem_submitted);
    // A copy is run, so the function stays alive even if the action leads to `back` being
    // replaced.
    std::function<void()> close = back;
    if (close) close();
}
