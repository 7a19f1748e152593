/*
 * Builds the HTML documents of the account pages by joining strings, and checks the text of a
 * payout account. AccountPage and ResultPage share kHead and kTail, so styles and the close link
 * stand in one place. Values from PageView and the message and balance of a result go through
 * HtmlEscape at the point where they are inserted; a new field has to do the same.
 */
#include "tools/account_service/Page.h"

namespace account {
namespace {

// Sections are hidden until the address's fragment names their id, so AccountPage opened without a
// fragment shows just the close link. ResultPage puts its text outside a section and needs no
// fragment. The right margin on h1 and p keeps text clear of the fixed close button.
constexpr const char* kHead = R"(<!doctype html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width,initial-scale=1">
<title>Account</title>
<style>
body{font-family:sans-serif;margin:0;padding:16px;background:#1d2733;color:#f4f4f4}
section{display:none}section:target{display:block}
a.button,button{display:inline-block;margin:8px 0;padding:10px 18px;border:0;border-radius:6px;background:#f7b733;color:#1d2733;font-weight:bold;text-decoration:none}
input{display:block;margin:6px 0;padding:8px;width:90%}
#close{position:fixed;top:8px;right:12px;background:#c0392b;color:#fff}
h1,p{margin-right:56px}
.balance{font-size:2em}
</style></head><body>
<a id="close" class="button" href="qz://closeWindow">&#x2715;</a>
)";

constexpr const char* kTail = "</body></html>\n";

// Both values are percent-encoded so that a '&' or '=' inside the download link stays part of it:
// "a&b" becomes "a%26b". The caller still has to HTML-escape the result, since the '&' before
// "link=" is bare.
std::string ShareLink(const PageView& view) {
    return "qz://sendLink?code=" + PercentEncode(view.inviteCode) + "&link=" + PercentEncode(view.downloadLink);
}

// Spelled-out ASCII ranges keep the answer independent of the locale; bytes of multi-byte UTF-8
// characters are refused.
bool LocalChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == '+';
}

}  // namespace

std::string AccountPage(const PageView& view) {
    std::string html = kHead;
    html += "<section id=\"invite\">\n<h1>Invite friends</h1>\n<p>Your invitation code</p>\n<p class=\"balance\" id=\"code\">" +
            HtmlEscape(view.inviteCode) + "</p>\n";
    html += "<a id=\"share\" class=\"button\" href=\"" + HtmlEscape(ShareLink(view)) + "\">Share</a>\n";
    if (view.filledInviteCode) {
        html += "<p id=\"invited\">You have entered a friend's code.</p>\n";
    } else {
        // The hidden session field is what ties the post back to this page's user. The pattern and
        // required attributes are applied by the browser before sending.
        html += "<form id=\"friend\" method=\"post\" action=\"/api/extApi/sign/user/sso/invite\">\n"
                "<input type=\"hidden\" name=\"session\" value=\"" + HtmlEscape(view.session) + "\">\n"
                "<label>Friend's code<input name=\"code\" inputmode=\"numeric\" pattern=\"[0-9]+\" required></label>\n"
                "<button type=\"submit\">Use code</button>\n</form>\n";
    }
    html += "</section>\n<section id=\"product\">\n<h1>Exchange</h1>\n";
    // Without a dataKey there is no balance to draw on, so the exchange form is left out as well.
    if (view.dataKey.empty()) {
        html += "<p id=\"nobalance\">Nothing to exchange here.</p>\n";
    } else {
        html += "<p>Balance of " + HtmlEscape(view.dataKey) + "</p>\n<p class=\"balance\" id=\"balance\">" +
                HtmlEscape(view.balance) + "</p>\n"
                "<form id=\"exchange\" method=\"post\" action=\"/api/extApi/sign/user/sso/exchange\">\n"
                "<input type=\"hidden\" name=\"session\" value=\"" + HtmlEscape(view.session) + "\">\n"
                "<label>Amount<input name=\"amount\" inputmode=\"decimal\" required></label>\n"
                "<label>PayPal e-mail<input name=\"account\" type=\"email\" required></label>\n"
                "<button type=\"submit\">Request payout</button>\n</form>\n";
    }
    html += "</section>\n";
    return html + kTail;
}

std::string ResultPage(Code code, std::string_view message, std::string_view balance) {
    std::string html = kHead;
    html += "<p id=\"result\" data-code=\"" + std::to_string(static_cast<int>(code)) + "\">" + HtmlEscape(message) +
            "</p>\n";
    // Only an empty text hides the line; a balance of "0" is still shown.
    if (!balance.empty()) html += "<p>Balance: <span id=\"balance\">" + HtmlEscape(balance) + "</span></p>\n";
    html += "<a class=\"button\" href=\"qz://closeWindow\">Close</a>\n";
    return html + kTail;
}

bool IsPayoutAccount(std::string_view text) {
    if (text.size() > 128) return false;
    std::size_t at = text.find('@');
    if (at == 0 || at == std::string_view::npos || text.find('@', at + 1) != std::string_view::npos) return false;
    std::string_view domain = text.substr(at + 1);
    // The empty test must stay first, as front() and back() are undefined on an empty view. "a@b"
    // fails for want of a dot, "a@.b" for a leading one.
    if (domain.empty() || domain.find('.') == std::string_view::npos || domain.front() == '.' || domain.back() == '.')
        return false;
    for (char c : text.substr(0, at))
        if (!LocalChar(c)) return false;
    // The domain takes the same characters as the local part, less '_' and '+'.
    for (char c : domain)
        if (!LocalChar(c) || c == '_' || c == '+') return false;
    return true;
}

}  // namespace account
