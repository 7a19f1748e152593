/*
 * Loads the table of pay shares for time away and answers how many seconds count and what fraction
 * they earn. Load hands the path to LoadFile, which hands the JSON to Parse, where an empty,
 * unordered or overlapping table is refused. GetPercentProfit depends on that order, since it
 * stops at the first row reaching the hour.
 */
#include "income/OfflineData.h"

#include <algorithm>

double OfflineData::MaxSeconds() const {
    int hours = 0;
    for (const OfflineProperty& row : _OfflineProperties) hours = std::max(hours, row.Max_time);
    return hours * 3600.0;
}

// A negative absence comes back unchanged, because the cap is at least 0; the caller has to test
// for it.
double OfflineData::GetMaxSeconds(double seconds) const {
    const double cap = MaxSeconds();
    return cap < seconds ? cap : seconds;
}

// An hour before the first row gets that row's share, and one past the last row gets the last.
// With rows 1-2 and 4-8, hour 3 falls in the gap: the second row ends the walk without being
// chosen, so the first pays.
float OfflineData::GetPercentProfit(int hours) const {
    if (_OfflineProperties.empty()) return 0;
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < _OfflineProperties.size(); ++i) {
        const OfflineProperty& row = _OfflineProperties[i];
        if (row.Min_Time <= hours) chosen = i;
        if (row.Max_time >= hours) break;
    }
    return static_cast<float>(_OfflineProperties[chosen].PercentProfit) / 100.0f;
}

OfflineData OfflineData::Load() { return LoadFile(engine::DataPath("offline.json")); }

OfflineData OfflineData::LoadFile(const std::filesystem::path& file) {
    return Parse(engine::LoadJsonFile(file), engine::DataContext::ForFile(file));
}

OfflineData OfflineData::Parse(const nlohmann::json& document, const engine::DataContext& at) {
    const nlohmann::json& rows = engine::RequireArray(document, "_OfflineProperties", at);
    engine::DataContext table = at.Field("_OfflineProperties");
    if (rows.empty()) table.Fail("at least one row");
    OfflineData data;
    // Rows may leave gaps between them; the lookup then falls back to the earlier row.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::DataContext rowAt = table.Index(i);
        OfflineProperty row;
        row.Min_Time = engine::Require<int>(rows[i], "Min_Time", rowAt);
        row.Max_time = engine::Require<int>(rows[i], "Max_time", rowAt);
        row.PercentProfit = engine::Require<int>(rows[i], "PercentProfit", rowAt);
        if (row.Min_Time < 0) rowAt.Field("Min_Time").Fail("hours of absence are never negative");
        if (row.Max_time < row.Min_Time) rowAt.Field("Max_time").Fail("the row ends before it starts");
        // The lookup walks the rows in order and stops at the first that reaches the hour.
        if (i > 0 && row.Min_Time <= data._OfflineProperties.back().Max_time)
            rowAt.Field("Min_Time").Fail("rows must follow each other in ascending hours");
        // More than the online rate would pay better for leaving than for playing.
        if (row.PercentProfit < 0 || row.PercentProfit > 100)
            rowAt.Field("PercentProfit").Fail("a share between 0 and 100 percent");
        data._OfflineProperties.push_back(row);
    }
    return data;
}
