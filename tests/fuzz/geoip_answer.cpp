// The GeoIP service's answer as the game keeps it: stored under "IP" in the device
// store and read back as the device's location whenever the game asks.
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "online/Ip.h"
#include "online/IpInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;  // nothing stored: the game would ask the network
    fuzz::Process();
    fuzz::FreshStore();
    const std::string answer = fuzz::Text(data, size);
    DataHelper::GetData()[Ip::KeyIP] = answer;

    bool called = false;
    Ip::getLocalInfo([&](std::optional<IpInfo> info, std::string error) {
        called = true;
        if (!info && error.empty()) fuzz::Fail("a refused answer without a reason");
        if (info && info->country_code.size() > answer.size()) fuzz::Fail("a country longer than the answer");
    });
    if (!called) fuzz::Fail("a stored answer was not read at once");
    return 0;
}
