/*
 * Sends permission requests to the platform service and turns its text answers into events. The
 * request code ties the two ends together: getRequestCode hands out a number, requestPermission
 * passes it on, and Raise gives the code found in the answer to the handlers. Handlers must be
 * added before the answer arrives, as an event keeps nothing for later ones.
 */
#include "state/PermissionsHelper.h"

#include <algorithm>
#include <charconv>

#include "engine/services/Services.h"

namespace TolvHelper {

namespace {

// The code of an answer as a 32-bit integer (white space and a "+" allowed); 0 when
// it does not parse.
int ParseCode(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return 0;
    const std::size_t end = text.find_last_not_of(" \t\r\n") + 1;
    // std::from_chars accepts a minus sign but no plus, so the plus is stepped over here.
    if (text[begin] == '+') ++begin;
    int code = 0;
    auto [last, error] = std::from_chars(text.data() + begin, text.data() + end, code);
    // The whole text must be used up: "12x" stops at the x and gives 0, as does a number too large
    // for an int.
    if (error != std::errc() || last != text.data() + end) return 0;
    return code;
}

}  // namespace

int PermissionEvent::Add(Handler handler) {
    // Tokens count up and are not handed out again after Remove, so an old token does not hit a
    // newer handler.
    const int token = nextToken_++;
    handlers_.emplace_back(token, std::move(handler));
    return token;
}

void PermissionEvent::Remove(int token) {
    std::erase_if(handlers_, [token](const auto& entry) { return entry.first == token; });
}

void PermissionEvent::Raise(int code) const {
    // The copy keeps the loop valid when a handler calls Add or Remove. A handler removed during
    // the round still runs in that round.
    const auto handlers = handlers_;
    for (const auto& [token, handler] : handlers) {
        if (handler) handler(code);
    }
}

bool PermissionsHelper::checkPermissions(const std::vector<std::string>& permissions) {
    return engine::Services::Permissions().Check(permissions);
}

void PermissionsHelper::requestPermission(const std::vector<std::string>& permissions,
                                          int requestCode) {
    // The answer goes to whichever helper instance exists when it arrives, as the
    // plugin's message to the persistent object would.
    engine::Services::Permissions().Request(permissions, requestCode, [](const std::string& data) {
        if (PermissionsHelper* helper = PermissionsHelper::Instance()) {
            helper->onRequestPermissionsResult(data);
        }
    });
}

void PermissionsHelper::gotoPermission() { engine::Services::Permissions().OpenSettings(); }

// Counting up before returning makes the first code 1, because an answer with code 0 is dropped.
int PermissionsHelper::getRequestCode() { return ++requestCode; }

void PermissionsHelper::onRequestPermissionsResult(const std::string& data) {
    const std::size_t bar = data.find('|');
    // Exactly one bar is accepted: "3|success" splits into 3 and "success", while "3|fail|x" is
    // ignored.
    if (bar == std::string::npos || data.find('|', bar + 1) != std::string::npos) return;
    const int code = ParseCode(data.substr(0, bar));
    if (code <= 0) return;

    const std::string word = data.substr(bar + 1);
    if (word == "success") {
        onSuccess.Raise(code);
    } else if (word == "fail") {
        onFail.Raise(code);
    } else if (word == "disabling") {
        onDisabling.Raise(code);
    }
}

}  // namespace TolvHelper
