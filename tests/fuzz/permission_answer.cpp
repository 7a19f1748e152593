// The permission service's answer "code|word" as the plugin hands it to the game. An
// event is raised only for a positive code and one of the three words, and it carries
// the code written before the bar.
#include <string>

#include "FuzzSupport.h"
#include "state/PermissionsHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Process();
    TolvHelper::PermissionsHelper* helper = TolvHelper::PermissionsHelper::Instance();
    if (!helper) fuzz::Fail("no permissions helper");
    const std::string answer = fuzz::Text(data, size);

    int raised = 0;
    std::string word;
    int code = 0;
    auto listen = [&](TolvHelper::PermissionEvent& event, const char* name) {
        return event.Add([&, name](int c) {
            ++raised;
            word = name;
            code = c;
        });
    };
    const int success = listen(helper->onSuccess, "success");
    const int fail = listen(helper->onFail, "fail");
    const int disabling = listen(helper->onDisabling, "disabling");
    helper->onRequestPermissionsResult(answer);
    helper->onSuccess.Remove(success);
    helper->onFail.Remove(fail);
    helper->onDisabling.Remove(disabling);

    if (raised > 1) fuzz::Fail("one answer raised more than one event");
    if (raised == 1) {
        const std::size_t bar = answer.find('|');
        if (bar == std::string::npos || answer.substr(bar + 1) != word)
            fuzz::Fail("an event was raised for another word");
        if (code <= 0) fuzz::Fail("an event was raised for a code of 0 or less");
        // The code as written: blanks around it, one "+" and leading zeros allowed.
        std::string written = answer.substr(0, bar);
        written.erase(0, written.find_first_not_of(" \t\r\n"));
        written.erase(written.find_last_not_of(" \t\r\n") + 1);
        if (!written.empty() && written[0] == '+') written.erase(0, 1);
        written.erase(0, written.find_first_not_of('0'));
        if (written != std::to_string(code)) fuzz::Fail("the event's code is not the answer's");
    }
    return 0;
}
