#pragma once
// The share of the online income paid for time away: rows of whole hours with the
// percentage each pays, the largest hour of any row being the cap on the time counted.
// Designer data from data/offline.json; read-only once loaded.
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"

struct OfflineProperty {
    int Min_Time = 0;       // hours: the first whole hour of absence the row applies to
    int Max_time = 0;       // hours: the last one; the largest of all rows is the cap
    int PercentProfit = 0;  // percent of the online rate paid
};

class OfflineData {
public:
    // The seconds of absence that count: `seconds`, or the cap when it is smaller.
    double GetMaxSeconds(double seconds) const;
    // The share (0..1) paid for an absence of `hours` whole hours: the last row, up to
    // the first one that reaches that hour, whose first hour it has passed.
    float GetPercentProfit(int hours) const;
    // The cap in seconds (0 without rows).
    double MaxSeconds() const;

    // Loads data/offline.json under the data root.
    static OfflineData Load();
    // Throws engine::DataError naming the file and field when the table is missing or
    // empty, a row ends before it starts or overlaps the row before, or a percentage
    // lies outside 0..100.
    static OfflineData LoadFile(const std::filesystem::path& file);
    static OfflineData Parse(const nlohmann::json& document, const engine::DataContext& at);

    std::vector<OfflineProperty> _OfflineProperties;
};
