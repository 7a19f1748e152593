#pragma once
// The time jumps the boost panel offers: which jump, its icon and its diamond price,
// in display order. Designer data from data/boosts.json; read-only once loaded.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"
#include "engine/ui/Widgets.h"

enum class TimeJumpId : int {
    OneDay = 0,
    SevenDay = 1,
    FourteenDay = 2,
    ThirtyDay = 3,
};

namespace TimeJump {

// Seconds of income a jump pays; 0 for an id outside the table.
double GetSeconds(int timeJumpId);
// The localized description of a jump; empty for an id outside the table.
const std::string& GetDescription(int timeJumpId);
// The analytics button name of buying a jump ("buy_boost_1_day" ...); empty outside the table.
std::string GetAnalyticsName(int timeJumpId);

}  // namespace TimeJump

// One row of the table.
struct BoostRow {
    int time_jump_id = 0;  // a TimeJumpId value
    engine::Sprite icon;
    int price_diamonds = 0;
};

class BoostData {
public:
    int GetSize() const { return static_cast<int>(boost_properties.size()); }
    // The row at index; null past the end.
    const BoostRow* GetBoost(int index) const;

    static BoostData Load();
    // Throws engine::DataError naming the file and field for a missing or empty table,
    // an unknown jump or a price below one diamond.
    static BoostData LoadFile(const std::filesystem::path& file);
    static BoostData Parse(const nlohmann::json& document, const engine::DataContext& at);

    std::vector<BoostRow> boost_properties;
};
