/*
 * Turns enum values into the client's names by using the value as a table index.
 */
#include "ads/AnalyticsEnums.h"

namespace AnalyticsEnums {

namespace {

template <std::size_t N>
std::string_view Lookup(const std::array<std::string_view, N>& table, std::int32_t index) {
    // With the two-entry parameter table, 0 and 1 pass, while -1 and 2 give an empty view.
    if (index < 0 || static_cast<std::size_t>(index) >= N) return {};
    return table[static_cast<std::size_t>(index)];
}

}  // namespace

std::string_view GetAnalyticsCmd(AnalyticsID id) { return Lookup(AnalyticsCmd, static_cast<std::int32_t>(id)); }

std::string_view GetAnalyticsParam(AnalyticsParam id) {
    return Lookup(AnalyticsParamName, static_cast<std::int32_t>(id));
}

}  // namespace AnalyticsEnums
