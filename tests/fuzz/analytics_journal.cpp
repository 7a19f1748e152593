// The analytics journal a previous run left: the fuzzer's text is the journal file
// (lines of JSON events, maybe torn or damaged), up to a zero byte, and after it the
// marker of the last delivered event. A new client reads both, then journals one more
// event into a journal so small that it has to rewrite it.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "engine/services/Analytics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Process();
    const std::string text = fuzz::Text(data, size);
    const std::size_t zero = text.find('\0');
    const std::filesystem::path journal = fuzz::WriteScratch("analytics/analytics.jsonl", text.substr(0, zero));
    std::filesystem::path marker = journal;
    marker.replace_extension(".delivered");
    std::filesystem::remove(marker);
    if (zero != std::string::npos) fuzz::WriteScratch("analytics/analytics.delivered", text.substr(zero + 1));

    engine::DesktopAnalytics::Options options;
    options.journal = journal;
    options.maxJournalBytes = 512;
    {
        engine::DesktopAnalytics analytics(std::move(options));
        if (!analytics.IsReady()) fuzz::Fail("the journal did not open");
        analytics.LogEvent("touch_button", {{"name", std::string("find_shop")}, {"level", std::int64_t{3}}});
        if (analytics.Undelivered() == 0) fuzz::Fail("the new event is not waiting for delivery");
    }
    std::filesystem::remove(journal);
    return 0;
}
