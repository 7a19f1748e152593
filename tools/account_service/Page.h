#pragma once
// The HTML of the account pages. One document holds both entrances; the address's
// fragment ("#invite" or "#product") picks the section shown, through CSS alone, so
// the page works in a web view without scripts.
#include <string>
#include <string_view>

#include "tools/account_service/Protocol.h"

namespace account {

struct PageView {
    std::string session;  // token of the page's forms
    std::string dataKey;  // empty: no balance on this page
    std::string balance;  // text of the balance of dataKey
    std::string inviteCode;
    bool filledInviteCode = false;
    std::string downloadLink;
};

std::string AccountPage(const PageView& view);

// The answer to a page form or a refused page: the message, the balance when known, and
// the close link. The element "result" carries the envelope code in data-code.
std::string ResultPage(Code code, std::string_view message, std::string_view balance = "");

// The payout account of an exchange: an e-mail address of plain characters.
bool IsPayoutAccount(std::string_view text);

}  // namespace account
