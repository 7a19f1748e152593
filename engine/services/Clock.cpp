/*
 * Reads the system clock and asks the C library for the local offset in force now, daylight saving
 * included.
 */
#include "engine/services/Clock.h"

#include <ctime>

namespace engine {

IClock::TimePoint SystemClock::UtcNow() const { return std::chrono::system_clock::now(); }

std::chrono::seconds SystemClock::LocalOffset() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::chrono::seconds(local.tm_gmtoff);
}

}  // namespace engine
