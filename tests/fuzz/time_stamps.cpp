// Stored time stamps ("MM/dd/yyyy HH:mm:ss") and day stamps ("MM/dd/yyyy") as the game
// reads them back from the store: any text, any date. A stamp that reads writes back
// as the same moment.
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "state/Helper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Process();
    const std::string_view stamp(reinterpret_cast<const char*>(data), size);
    const auto moment = Helper::TryParseTimeString(stamp);
    const auto read = Helper::ParseTimeString(stamp);
    if (moment && *moment != read) fuzz::Fail("the two readers disagree");
    if (!moment && read != Helper::GetDefaultUTCTime()) fuzz::Fail("a malformed stamp did not read as never");
    if (moment) {
        const auto again = Helper::TryParseTimeString(Helper::ToTimeString(*moment));
        if (!again || *again != *moment) fuzz::Fail("a stamp does not survive writing and reading");
        Helper::ToDayString(*moment);
    }
    Helper::GetElapsedSeconds(stamp);
    Helper::GetElapsedDays(stamp);
    Helper::GetElapsedCalendarDays(stamp);
    return 0;
}
