// The script a headless run takes from the command line: commands separated by ';' or
// new lines, each a verb and plain decimal numbers. A script is taken whole or refused
// with a message naming the bad command.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/ScriptCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string script = fuzz::Text(data, size);
    std::vector<carmerge::ScriptCommand> commands;
    std::string error;
    const bool taken = carmerge::ParseScript(script, commands, error);
    if (!taken && error.empty()) fuzz::Fail("a refused script without a message");
    if (taken && !error.empty()) fuzz::Fail("a taken script with a message");
    for (const carmerge::ScriptCommand& command : commands) {
        if (command.verb.empty()) fuzz::Fail("a command without a verb");
        if (script.find(command.verb) == std::string::npos) fuzz::Fail("a verb that is not in the script");
        for (double argument : command.args)
            if (!(argument >= 0)) fuzz::Fail("a negative or not-a-number argument");
    }
    return 0;
}
